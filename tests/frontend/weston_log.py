#!/usr/bin/python3
"""What weston's protocol log (--logger-scopes=proto) tells, for the compositor test.

  weston_log.py focus LOG    prints the title of the window that has the keyboard, if any
"""
import re
import sys

GET_XDG_SURFACE = re.compile(
    r"client (\S+) rq xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)")
GET_TOPLEVEL = re.compile(
    r"client (\S+) rq xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)")
SET_TITLE = re.compile(r'client (\S+) rq xdg_toplevel@(\d+)\.set_title\("(.*)"\)$')
KEYBOARD = re.compile(r"client (\S+) ev wl_keyboard@\d+\.(enter|leave)\(\d+, wl_surface@(\d+)")


def focus(log):
    # Each client numbers its objects anew, and reuses the numbers of destroyed ones, so the
    # names hold as the log goes.
    surface_of_xdg = {}
    surface_of_toplevel = {}
    title_of_surface = {}
    focused = None
    with open(log, errors="replace") as lines:
        for line in lines:
            if match := GET_XDG_SURFACE.search(line):
                client, xdg, surface = match.groups()
                surface_of_xdg[client, xdg] = surface
            elif match := GET_TOPLEVEL.search(line):
                client, xdg, toplevel = match.groups()
                surface_of_toplevel[client, toplevel] = surface_of_xdg.get((client, xdg))
            elif match := SET_TITLE.search(line):
                client, toplevel, title = match.groups()
                title_of_surface[client, surface_of_toplevel.get((client, toplevel))] = title
            elif match := KEYBOARD.search(line):
                client, event, surface = match.groups()
                focused = title_of_surface.get((client, surface), "") if event == "enter" else None
    if focused is not None:
        print(focused)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "focus":
        focus(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
