#!/usr/bin/python3
"""Prints "<role> | <name> | <description>" for every showing object of the program on the
accessibility bus (AT-SPI) that is in the selected state (a chosen day, a chosen tab). Run with
DBUS_SESSION_BUS_ADDRESS set to the program's session bus, like a11y-tree.py."""
import os
import runpy
import sys
import types

import dbus

# The reader's bus and state helpers, from the script beside this one (its name is not importable).
tree = types.SimpleNamespace(**runpy.run_path(os.path.join(os.path.dirname(__file__), "a11y-tree.py")))

STATE_SELECTED = 23  # AtspiStateType


def walk(bus, name, path, depth, out, seen):
    if (name, path) in seen or depth > 60:
        return
    seen.add((name, path))
    obj = bus.get_object(name, path, introspect=False)
    acc = dbus.Interface(obj, tree.ACCESSIBLE)
    props = dbus.Interface(obj, tree.PROPERTIES)
    try:
        states = acc.GetState()
        if depth > 1 and not tree.has_state(states, tree.STATE_SHOWING):
            return
        if tree.has_state(states, STATE_SELECTED):
            label = str(props.Get(tree.ACCESSIBLE, "Name"))
            description = str(props.Get(tree.ACCESSIBLE, "Description"))
            out.append(f"{acc.GetRoleName()} | {label} | {description}")
        for child_name, child_path in acc.GetChildren():
            walk(bus, str(child_name), str(child_path), depth + 1, out, seen)
    except dbus.DBusException:
        return


def main():
    bus = tree.a11y_bus()
    root = dbus.Interface(bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"), tree.ACCESSIBLE)
    apps = list(root.GetChildren())
    if not apps:
        return 1
    out = []
    for name, path in apps:
        walk(bus, str(name), str(path), 0, out, set())
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
