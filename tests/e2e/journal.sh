#!/usr/bin/env bash
# The Journal page as a person meets it: the rail's "Journal" shows tonight's five questions;
# Return opens the answer card on the first, Ctrl+Return finishes it and turns the card to the
# next, Escape closes the card and the list counts what is done. The answer's menu offers the
# journal's items and the spelling switch, and the switch is kept. Quit and relaunch: the store
# holds each answer as an entry of its own, and the page reads them back. What is on screen is
# read through the accessibility tree (AT-SPI); the answer's context menu, a pop-up window the
# tree does not list, through the test build's control pipe.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/harness.sh"
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/journal-steps.sh"
artifacts=$1 _build_dir=$2 e2e_screenshot_tool=$3 _bundle=$4 program=$5 bundle=$6
e2e_begin journal "$artifacts"
# Around noon, the open day is the calendar day.
e2e_noon_zone
e2e_start_x 1920x1080
e2e_planner_session
home=$(e2e_home home)

hardest='Question 1, What was the hardest part of your day\?'
best_q='What was the best part of your day\?'

e2e_launch_day tev "$home" "$program" --test-control "$(e2e_control_pipe tev)"
tev=$e2e_pid

# The rail's "Journal": the head "Today" and the list "Questions" with its five rows, the
# hardest part first.
journal_open
e2e_a11y_wait tev '\| Questions \|' >/dev/null || e2e_fail "the list Questions is not shown"
rows=$(e2e_a11y tev | grep -cE '^[0-9]+ push button \| Question [1-5], ' || true)
[ "$rows" = 5 ] || e2e_fail "the list shows $rows question rows, not 5"
first=$(e2e_a11y tev | grep -E '^[0-9]+ push button \| Question [1-5], ' | head -n1)
grep -qE "\| $hardest \|" <<<"$first" || e2e_fail "the first row is [$first]"
e2e_a11y_wait tev "^[0-9]+ push button \\| $hardest \\| Not done" >/dev/null || e2e_fail "the first row is not read as not done"
e2e_shot list
e2e_expect_focus tev '\| Questions \|' "the list holds the keyboard on arrival"

# Three window sizes: the five rows show in each.
window=$(e2e_window '^Tev$') || e2e_fail "no main window"
for size in 1920x1080 1366x768 900x600; do
  xdotool windowmove "$window" 0 0 windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1
  rows=$(e2e_a11y tev | grep -cE '^[0-9]+ push button \| Question [1-5], ' || true)
  [ "$rows" = 5 ] || e2e_fail "the list shows $rows question rows at $size"
  e2e_shot "list-$size"
done
xdotool windowsize "$window" 1600 1000
sleep 0.5

# Return opens the card on the first question; Ctrl+Return finishes it and turns to the next.
xdotool key Return
e2e_a11y_wait tev '^[0-9]+ heading \| What was the hardest part of your day\? \|' >/dev/null || e2e_fail "Return did not open the card"
e2e_expect_focus tev '\| What was the hardest part of your day\? \|' "the card's answer takes the keyboard"
e2e_shot card-open
xdotool type --delay 40 "Missed the train"
xdotool key ctrl+Return
e2e_a11y_wait tev "^[0-9]+ heading \\| $best_q \\|" >/dev/null || e2e_fail "Ctrl+Return did not turn the card to the best part"
e2e_expect_focus tev "\\| $best_q \\|" "the next answer takes the keyboard"
xdotool type --delay 40 "Lunch with Sam"
e2e_shot card-second
xdotool key Escape
e2e_a11y_gone tev "^[0-9]+ heading \\| $best_q \\|" || e2e_fail "Escape did not close the card"
e2e_a11y_wait tev '\| 1 of 5 done \|' >/dev/null || e2e_fail "the list does not read 1 of 5 done"
e2e_shot card-closed

# Return opens the best part with its words.
e2e_expect_focus tev '\| Questions \|' "the list has the keyboard back"
xdotool key Return
e2e_a11y_wait tev "^[0-9]+ heading \\| $best_q \\|" >/dev/null || e2e_fail "Return did not open the best part"
e2e_a11y_text_wait tev "\\| $best_q \\| Lunch with Sam$" || e2e_fail "the best part does not hold its words"

# A right click in the answer: the journal's items after Paste, no font or direction items.
e2e_a11y_click tev "^[0-9]+ text \\| $best_q \\|" 15 3 || e2e_fail "no answer to right-click"
e2e_menu_wait tev 'Paste' >/dev/null || e2e_fail "the menu has no Paste"
items=$(e2e_menu_items tev | sed -E 's/\|[0-9-]+,[0-9-]+$//')
after_paste=$(sed -n '/^item Paste$/,$p' <<<"$items" | grep -v '^separator$' | sed -n '2,3p')
[ "$after_paste" = $'item Complete\nitem Copy Answer' ] || e2e_fail "the answer's items do not follow Paste: [$items]"
grep -qE '^item (Font|Show Fonts|Writing Direction|Bold|Italic|Writing Tools)' <<<"$items" && e2e_fail "the menu offers font or direction items: [$items]"
e2e_shot menu
# The spelling switch, unticked there.
e2e_menu_click tev 'Spelling and Grammar' || e2e_fail "the menu has no Spelling and Grammar"
e2e_menu_wait tev '\[checked\] Check Spelling While Typing' >/dev/null || e2e_fail "spelling is not ticked at first: [$(e2e_menu_items tev)]"
e2e_menu_click tev '\[checked\] Check Spelling While Typing' || e2e_fail "no spelling switch"
e2e_wait_for 5 e2e_menu_closed tev || e2e_fail "the menu stayed open"
e2e_expect_focus tev "\\| $best_q \\|" "the answer has the keyboard back after the menu"
xdotool key Escape
e2e_a11y_gone tev "^[0-9]+ heading \\| $best_q \\|" || e2e_fail "Escape did not close the card"

e2e_quit_cleanly tev "$tev"

# The store: two live entries dated today's start, the hardest completed, the best not.
today_start=$(e2e_day_seconds +0)
got=$(e2e_sql "$home" "$bundle" "SELECT promptKind || '|' || plainText || '|' || (completedAt IS NOT NULL) || '|' || (date = $today_start) FROM CDJournalEntry WHERE markedAsDeleted = 0 ORDER BY promptKind;")
want=$'best|Lunch with Sam|0|1\nhardest|Missed the train|1|1'
[ "$got" = "$want" ] || e2e_fail "the store holds [$got], not [$want]"
[ "$(e2e_defaults_value "$home" "$bundle" MacEditorSpellChecking)" = '{"bool": false}' ] || e2e_fail "the spelling switch was not kept: $(e2e_defaults_value "$home" "$bundle" MacEditorSpellChecking)"

# Relaunch: the page reads the answers back.
e2e_launch tev "$home" "$program" --test-control "$e2e_work/tev.control"
tev=$e2e_pid
e2e_painted relaunched
journal_open " after the relaunch"
e2e_a11y_wait tev '\| 1 of 5 done \|' >/dev/null || e2e_fail "the relaunch does not read 1 of 5 done"
# The Rewind beside tonight: the wheel on today, the figures of the two answers of one day.
e2e_a11y_wait tev '^[0-9]+ slider \| Rewind \| Today, ' >/dev/null || e2e_fail "no Rewind wheel on today beside tonight"
journal_expect_figures 2 1
e2e_a11y_gone tev '\| Go to Today \|' || e2e_fail "Go to Today shows on tonight"
e2e_expect_focus tev '\| Questions \|' "the list holds the keyboard after the relaunch"
xdotool key Return
e2e_a11y_wait tev "^[0-9]+ heading \\| $best_q \\|" >/dev/null || e2e_fail "Return did not open the best part after the relaunch"
e2e_a11y_text_wait tev "\\| $best_q \\| Lunch with Sam$" || e2e_fail "the best part lost its words"
e2e_a11y_click tev "^[0-9]+ text \\| $best_q \\|" 15 3 || e2e_fail "no answer to right-click after the relaunch"
e2e_menu_click tev 'Spelling and Grammar' || e2e_fail "the menu has no Spelling and Grammar after the relaunch"
e2e_menu_wait tev 'Check Spelling While Typing' >/dev/null || e2e_fail "spelling is ticked again after the relaunch: [$(e2e_menu_items tev)]"
e2e_shot relaunched-card
xdotool key Escape Escape
e2e_wait_for 5 e2e_menu_closed tev || e2e_fail "the menu stayed open after the relaunch"
e2e_expect_focus tev "\\| $best_q \\|" "the answer has the keyboard back after the relaunch's menu"
xdotool key Escape
e2e_a11y_gone tev "^[0-9]+ heading \\| $best_q \\|" || e2e_fail "Escape did not close the card after the relaunch"

# The head pages to yesterday: nothing is written before today, so the Rewind's first run shows;
# Next day comes back to tonight's questions.
e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "the head has no Previous day"
e2e_a11y_wait tev '\| Yesterday \|' >/dev/null || e2e_fail "the head does not read Yesterday"
e2e_a11y_wait tev '\| Your Rewind fills in as you write\. \|' >/dev/null || e2e_fail "yesterday does not show the first run"
e2e_a11y_wait tev '^[0-9]+ slider \| Rewind \| Yesterday, ' >/dev/null || e2e_fail "the wheel did not follow the head to yesterday"
e2e_a11y_wait tev '\| Go to Today \|' >/dev/null || e2e_fail "no Go to Today on yesterday"
e2e_shot yesterday
e2e_a11y_click tev '^[0-9]+ push button \| Next day \|' || e2e_fail "the head has no Next day"
e2e_a11y_wait tev '\| 1 of 5 done \|' >/dev/null || e2e_fail "Next day did not come back to tonight"
# The wheel pages too: Up turns it a day back, Escape brings tonight back.
wheel=$(e2e_a11y_wait tev '^[0-9]+ slider \| Rewind \|' | head -n1) || e2e_fail "no wheel"
IFS=, read -r wx wy ww wh <<<"${wheel##*| }"
xdotool mousemove $((wx + ww / 2)) $((wy + wh * 8 / 10)) click 1 # on the needle: today stays
e2e_a11y_wait tev '^[0-9]+ slider \| Rewind \| Today, ' >/dev/null || e2e_fail "a click on the needle moved the wheel"
e2e_expect_focus tev '^[0-9]+ slider \| Rewind \|' "the wheel takes the keyboard"
xdotool key Up
e2e_a11y_wait tev '^[0-9]+ slider \| Rewind \| Yesterday, ' >/dev/null || e2e_fail "Up on the wheel did not turn to yesterday"
e2e_a11y_wait tev '\| Yesterday \|' >/dev/null || e2e_fail "the head did not follow the wheel"
xdotool key Escape
e2e_a11y_wait tev '\| 1 of 5 done \|' >/dev/null || e2e_fail "Escape on the wheel did not come back to tonight"
e2e_a11y_click tev '^[0-9]+ push button \| Previous day \|' || e2e_fail "the head has no Previous day"
e2e_a11y_click tev '^[0-9]+ push button \| Go to Today \|' || e2e_fail "no Go to Today to click"
e2e_a11y_wait tev '\| 1 of 5 done \|' >/dev/null || e2e_fail "Go to Today did not come back to tonight"

# A right click on the hardest part's row: "Delete Entry…" asks "Delete entry?", Delete takes
# the answer away; Ctrl+Z brings it back, Ctrl+Shift+Z takes it again, Ctrl+Z brings it back.
e2e_a11y_click tev "^[0-9]+ push button \\| $hardest \\|" 15 3 || e2e_fail "no hardest row to right-click"
journal_confirm_delete
e2e_a11y_wait tev "^[0-9]+ push button \\| $hardest \\| Not done" >/dev/null || e2e_fail "the deleted answer's row is still done"
e2e_a11y_gone tev '\| 1 of 5 done \|' || e2e_fail "the list still counts the deleted answer"
e2e_expect_focus tev '\| Questions \|' "the list holds the keyboard after the deletion"
journal_undo_redo_undo '\| 1 of 5 done \|'
e2e_quit_cleanly tev "$tev"
got=$(e2e_sql "$home" "$bundle" "SELECT promptKind || '|' || markedAsDeleted || '|' || (lastModified > completedAt) FROM CDJournalEntry WHERE promptKind = 'hardest';")
[ "$got" = 'hardest|0|1' ] || e2e_fail "the restored answer reads [$got] in the store"
e2e_pass
