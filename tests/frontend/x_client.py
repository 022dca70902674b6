#!/usr/bin/python3
"""What a window manager and a file manager do to a window, for the end-to-end test.

  x_client.py ping WINDOW            sends _NET_WM_PING; succeeds once the window answers
  x_client.py close WINDOW           asks the window to close, as a window manager's close
                                     control does (WM_DELETE_WINDOW)
  x_client.py drop WINDOW X Y FILE   drops FILE by XDND at X, Y of the window; succeeds once
                                     the window has taken it
Both give up after five seconds.
"""
import os
import sys
import time
import urllib.parse

from Xlib import X, display, protocol

TIMEOUT = 5.0


def client_message(window, message_type, data, event_mask=0):
    event = protocol.event.ClientMessage(window=window, client_type=message_type,
                                         data=(32, (list(data) + [0] * 5)[:5]))
    window.send_event(event, event_mask=event_mask)


def next_event(dpy, wanted):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        while dpy.pending_events():
            event = dpy.next_event()
            if wanted(event):
                return event
        time.sleep(0.01)
    sys.exit("no answer from the window")


def ping(dpy, window):
    atom = dpy.intern_atom
    root = dpy.screen().root
    # Qt answers to the root window for whoever listens to its structure.
    root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
    dpy.sync()
    client_message(window, atom("WM_PROTOCOLS"), [atom("_NET_WM_PING"), X.CurrentTime, window.id])
    dpy.flush()
    next_event(dpy, lambda e: e.type == X.ClientMessage and
               e.data[1][0] == atom("_NET_WM_PING") and e.data[1][2] == window.id)


def close(dpy, window):
    atom = dpy.intern_atom
    client_message(window, atom("WM_PROTOCOLS"), [atom("WM_DELETE_WINDOW"), X.CurrentTime])
    dpy.flush()


def drop(dpy, window, x, y, path):
    atom = dpy.intern_atom
    root = dpy.screen().root
    uri_list = atom("text/uri-list")
    # The name's own bytes, escaped as a file manager does: a name need not be UTF-8.
    uri = b"file://" + urllib.parse.quote(os.fsencode(path)).encode() + b"\r\n"
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly)
    source.set_selection_owner(atom("XdndSelection"), X.CurrentTime)

    # The window asks for the dropped data while it decides, so every wait serves it.
    def answer(message_type):
        while True:
            event = next_event(dpy, lambda e: e.type == X.SelectionRequest or (
                e.type == X.ClientMessage and e.client_type == atom(message_type)))
            if event.type == X.ClientMessage:
                return event
            requestor = event.requestor
            requestor.change_property(event.property, uri_list, 8, uri)
            requestor.send_event(protocol.event.SelectionNotify(
                time=event.time, requestor=requestor, selection=event.selection,
                target=event.target, property=event.property))
            dpy.flush()

    point = root.translate_coords(window, x, y)  # XDND speaks in the screen's coordinates
    client_message(window, atom("XdndEnter"), [source.id, 5 << 24, uri_list])
    client_message(window, atom("XdndPosition"),
                   [source.id, 0, (point.x << 16) | point.y, X.CurrentTime,
                    atom("XdndActionCopy")])
    dpy.flush()
    if not answer("XdndStatus").data[1][1] & 1:
        sys.exit("the window refused the drop")
    client_message(window, atom("XdndDrop"), [source.id, 0, X.CurrentTime])
    dpy.flush()
    answer("XdndFinished")


def main():
    dpy = display.Display()
    window = dpy.create_resource_object("window", int(sys.argv[2]))
    if sys.argv[1] == "ping":
        ping(dpy, window)
    elif sys.argv[1] == "close":
        close(dpy, window)
    elif sys.argv[1] == "drop":
        drop(dpy, window, int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    else:
        sys.exit(__doc__)


main()
