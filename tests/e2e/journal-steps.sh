# Steps the Journal scenarios share, on the instance labelled tev. Sourced after harness.sh.
# shellcheck shell=bash

# journal_open [<when>]: the rail's "Journal" shows the page, its head reading "Today".
journal_open() {
  e2e_a11y_click tev '^[0-9]+ push button \| Journal \|' || e2e_fail "the rail has no Journal item${1:-}"
  e2e_a11y_wait tev '\| Today \|' >/dev/null || e2e_fail "the head does not read Today${1:-}"
}

# journal_expect_figures <entries> <days written>: the Rewind's figures count them.
journal_expect_figures() {
  local days_word='Days written'
  if [ "$2" = 1 ]; then days_word='Day written'; fi
  e2e_a11y_wait tev "\\| Entries \\| $1( |\$)" >/dev/null || e2e_fail "the figures do not count $1 entries"
  e2e_a11y_wait tev "\\| $days_word \\| $2( |\$)" >/dev/null || e2e_fail "the figures do not count $2 $days_word"
}

# journal_confirm_delete: "Delete Entry…" in the open answer's menu asks "Delete entry?" with the
# short message (a screenshot of it), and its Delete is pressed.
journal_confirm_delete() {
  e2e_menu_click tev 'Delete Entry…' || e2e_fail "the answer's menu has no Delete Entry…: [$(e2e_menu_items tev)]"
  e2e_a11y_wait tev '\| Delete entry\? \|' >/dev/null || e2e_fail "no Delete entry? confirmation"
  e2e_a11y_wait tev '\| This entry will be permanently erased\. \|' >/dev/null || e2e_fail "the confirmation's message is not the short one"
  e2e_shot delete-confirm
  e2e_a11y_click tev '^[0-9]+ push button \| Delete \|' || e2e_fail "the confirmation has no Delete"
}

# journal_undo_redo_undo <pattern>: what the pattern reads (gone after a deletion) comes back with
# Ctrl+Z, goes with Ctrl+Shift+Z and comes back with Ctrl+Z again.
journal_undo_redo_undo() {
  xdotool key ctrl+z
  e2e_a11y_wait tev "$1" >/dev/null || e2e_fail "Ctrl+Z did not bring the answer back"
  xdotool key ctrl+shift+z
  e2e_a11y_gone tev "$1" || e2e_fail "Ctrl+Shift+Z did not delete the answer again"
  xdotool key ctrl+z
  e2e_a11y_wait tev "$1" >/dev/null || e2e_fail "the second Ctrl+Z did not bring the answer back"
}
