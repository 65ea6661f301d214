#!/usr/bin/python3
"""The private desktop's notification server (org.freedesktop.Notifications on the session bus): it
answers as a desktop's does and appends each notification it is given to the file named on its
command line, one JSON object a line, for a journey to read."""

import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""


def main():
    record = sys.argv[1]
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    count = [0]

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body", "actions"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("journey-notifications", "Quillstead", "1", "1.2")))
        elif method == "Notify":
            app, replaces, _icon, summary, body, actions, _hints, _timeout = parameters.unpack()
            count[0] += 1
            with open(record, "a") as out:
                out.write(json.dumps({"app": app, "summary": summary, "body": body, "actions": actions}) + "\n")
            invocation.return_value(GLib.Variant("(u)", (replaces or count[0],)))
        elif method == "CloseNotification":
            invocation.return_value(None)

    def on_bus(connection, _name):
        connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE, on_bus,
                     None, lambda *_: sys.exit("notifications: the name is taken"))
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
