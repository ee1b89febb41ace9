#!/usr/bin/python3
"""Prints what a program shows through the accessibility bus (AT-SPI): one line per showing
object, "<depth> <role> | <name> | <description> | <x>,<y>,<w>,<h>", screen coordinates; a
ticked menu item's role ends in " [checked]".
Run with DBUS_SESSION_BUS_ADDRESS set to the program's session bus. Exit status 1 when the
bus holds no application yet. With --focused only the object holding the keyboard focus is
printed (nothing when none does). With --texts the objects that carry text (an editor's words)
are printed as "<depth> <role> | <name> | <text>" instead."""
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
TEXT = "org.a11y.atspi.Text"
STATE_CHECKED = 4  # AtspiStateType
STATE_FOCUSED = 12
STATE_SHOWING = 25


def a11y_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(launcher, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(address)


def has_state(states, state):
    return bool(states[state // 32] & (1 << (state % 32)))


def text_of(obj):
    try:
        return str(dbus.Interface(obj, TEXT).GetText(0, -1))
    except dbus.DBusException:
        return None


def walk(bus, name, path, depth, out, seen, focused_only=False, texts=False):
    if (name, path) in seen or depth > 60:
        return
    seen.add((name, path))
    obj = bus.get_object(name, path, introspect=False)
    acc = dbus.Interface(obj, ACCESSIBLE)
    props = dbus.Interface(obj, PROPERTIES)
    try:
        states = acc.GetState()
        if depth > 1 and not has_state(states, STATE_SHOWING):
            return
        role = str(acc.GetRoleName())
        if "menu item" in role and has_state(states, STATE_CHECKED):
            role += " [checked]"
        label = str(props.Get(ACCESSIBLE, "Name"))
        description = str(props.Get(ACCESSIBLE, "Description"))
        extents = ""
        try:
            x, y, w, h = dbus.Interface(obj, COMPONENT).GetExtents(dbus.UInt32(0))
            extents = f"{x},{y},{w},{h}"
        except dbus.DBusException:
            pass
        flat = lambda text: text.replace("\n", " ").replace("|", "/")
        if texts:
            if "text" in role:
                words = text_of(obj)
                if words is not None:
                    out.append(f"{depth} {role} | {flat(label)} | {flat(words)}")
        elif not focused_only or has_state(states, STATE_FOCUSED):
            out.append(f"{depth} {role} | {flat(label)} | {flat(description)} | {extents}")
        for child_name, child_path in acc.GetChildren():
            walk(bus, str(child_name), str(child_path), depth + 1, out, seen, focused_only, texts)
    except dbus.DBusException:
        return


def main():
    bus = a11y_bus()
    root = dbus.Interface(bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"), ACCESSIBLE)
    apps = list(root.GetChildren())
    if not apps:
        return 1
    out = []
    focused_only = "--focused" in sys.argv[1:]
    texts = "--texts" in sys.argv[1:]
    for name, path in apps:
        walk(bus, str(name), str(path), 0, out, set(), focused_only, texts)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
