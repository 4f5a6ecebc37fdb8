#!/usr/bin/env python3
"""Finds the application's main window on $DISPLAY by its title and
either reports whether it is there or asks it to close, as a window
manager's close button does (a WM_DELETE_WINDOW client message).

    x_window.py exists TITLE   exit 0 when a window with that title exists
    x_window.py shown TITLE    exit 0 when it exists and is on screen (mapped)
    x_window.py close TITLE [WAIT_MS]
        exit 0 when the request was sent; with WAIT_MS, waits that long for
        the window to go, prints the milliseconds it took and exits 3 when
        it is still there (timed here, apart from this program's own start)
    x_window.py keys TITLE WAIT_MS COMBO...
        waits up to WAIT_MS for the window, gives it the keyboard focus and
        types each combo (key names joined by "+", e.g. Alt_L+y) as a real
        keyboard would (XTest); exit 1 when the window did not come
"""
import ctypes
import sys
import time

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", Window),
        ("message_type", Atom),
        ("format", ctypes.c_int),
        ("l", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):  # XEvent: 24 longs
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


x = ctypes.CDLL("libX11.so.6")
class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = Window
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                         ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
x.XInternAtom.restype = Atom
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFree.argtypes = [ctypes.c_void_p]
x.XGetGeometry.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window)] + [ctypes.POINTER(ctypes.c_int)] * 2 + \
    [ctypes.POINTER(ctypes.c_uint)] * 4
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

# Xlib's default error handler ends the program. A window listed by XQueryTree
# can be gone by the time it is asked for its name or size (GTK and WebKit
# make and drop small windows all the time, and all of them while the
# application closes): such a window just does not match.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
x.XSetErrorHandler.restype = ctypes.c_void_p
ignore_errors = ERROR_HANDLER(lambda _display, _event: 0)
x.XSetErrorHandler(ignore_errors)
x.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
x.XRaiseWindow.argtypes = [ctypes.c_void_p, Window]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(WindowAttributes)]


def viewable(display, window):
    attributes = WindowAttributes()
    return bool(x.XGetWindowAttributes(display, window, ctypes.byref(attributes))) and attributes.map_state == 2


def size_of(display, window):
    root = Window()
    at = [ctypes.c_int() for _ in range(2)]
    dims = [ctypes.c_uint() for _ in range(4)]
    if not x.XGetGeometry(display, window, ctypes.byref(root), *[ctypes.byref(v) for v in at],
                          *[ctypes.byref(v) for v in dims]):
        return 0
    return dims[0].value * dims[1].value


def find(display, title):
    root, parent = Window(), Window()
    children = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not x.XQueryTree(display, x.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(count)):
        return None
    # GTK also names its small helper windows after the application: the
    # main window is the largest one with the title.
    found, largest = None, 0
    for i in range(count.value):
        name = ctypes.c_char_p()
        if x.XFetchName(display, children[i], ctypes.byref(name)) and name.value is not None:
            if name.value.decode("utf-8", "replace") == title:
                area = size_of(display, children[i])
                if area > largest:
                    found, largest = children[i], area
            x.XFree(name)
    if children:
        x.XFree(children)
    return found


def type_keys(display, window, combos):
    xtst = ctypes.CDLL("libXtst.so.6")
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x.XRaiseWindow(display, window)
    x.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime
    x.XSync(display, 0)
    time.sleep(0.2)  # the toolkit sees its focus arrive before the keys
    for combo in combos:
        codes = [x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode())) for name in combo.split("+")]
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x.XSync(display, 0)


def main():
    mode, title = sys.argv[1], sys.argv[2]
    display = x.XOpenDisplay(None)
    if not display:
        return 2
    try:
        if mode == "keys":
            until = time.monotonic() + int(sys.argv[3]) / 1000
            # Focus can only go to a window on screen: wait until it is mapped.
            window = find(display, title)
            while (window is None or not viewable(display, window)) and time.monotonic() < until:
                time.sleep(0.05)
                window = find(display, title)
            if window is None or not viewable(display, window):
                return 1
            type_keys(display, window, sys.argv[4:])
            return 0
        window = find(display, title)
        if window is None:
            return 1
        if mode == "shown":
            return 0 if viewable(display, window) else 1
        if mode == "close":
            event = Event()
            event.client.type = 33  # ClientMessage
            event.client.window = window
            event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.client.format = 32
            event.client.l[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            x.XFlush(display)
            if len(sys.argv) > 3:
                sent = time.monotonic()
                while (time.monotonic() - sent) * 1000 < int(sys.argv[3]):
                    if find(display, title) is None:
                        print(round((time.monotonic() - sent) * 1000))
                        return 0
                    time.sleep(0.02)
                return 3
        return 0
    finally:
        x.XCloseDisplay(display)


if __name__ == "__main__":
    sys.exit(main())
