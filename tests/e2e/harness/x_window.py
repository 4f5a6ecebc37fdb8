#!/usr/bin/env python3
"""Finds the application's main window on $DISPLAY by its title and
either reports whether it is there or asks it to close, as a window
manager's close button does (a WM_DELETE_WINDOW client message).

    x_window.py exists TITLE   exit 0 when a window with that title exists
    x_window.py close TITLE [WAIT_MS]
        exit 0 when the request was sent; with WAIT_MS, waits that long for
        the window to go, prints the milliseconds it took and exits 3 when
        it is still there (timed here, apart from this program's own start)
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


def main():
    mode, title = sys.argv[1], sys.argv[2]
    display = x.XOpenDisplay(None)
    if not display:
        return 2
    try:
        window = find(display, title)
        if window is None:
            return 1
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
