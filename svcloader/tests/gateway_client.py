#!/usr/bin/env python3
"""An outside program that drives the gateway through ctypes, as a Python client would.

Usage: gateway_client.py INSTALL_ROOT RENDEZVOUS_LIBRARY
Loads INSTALL_ROOT/AppModules/UlvKHD/libsvcloader.so, runs InitServiceFactory, finds the record
by the export and in the rendezvous, sends requests, frees the replies, releases the manager,
UnServiceFactory, InitServiceFactory again; exits 0 when every step answered as expected and
prints what failed otherwise.

Usage: gateway_client.py --requests LIBRARY REQUESTS REPLIES keep|release
Sends each line of REQUESTS ("N " or "D " and a JSON request) to DUDIEventNoDataBase or
DUDIEventWithDataBase and writes "1 <reply>" or "0 <reply>" per line to REPLIES; then "keep"
leaves holding the manager, "release" gives it back and calls UnServiceFactory; last the files of
the process's libraries ("loaded <path>"). The interpreter ends as usual, without unloading the
library."""

import ctypes
import json
import os
import sys

CLASS_NAME = b"_com.kelmora.servcie.ulv.svcloader"


class GUID(ctypes.Structure):
    _fields_ = [("Data1", ctypes.c_uint32), ("Data2", ctypes.c_uint16),
                ("Data3", ctypes.c_uint16), ("Data4", ctypes.c_uint8 * 8)]


MANAGER_IID = GUID(0x4C348862, 0x775E, 0x4DCD, (ctypes.c_uint8 * 8)(0xAC, 0x3F, 0x5E, 0x49, 0xF0, 0xD7, 0x17, 0x86))


class Manager(ctypes.Structure):
    pass


QueryInterface = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.POINTER(Manager), ctypes.POINTER(GUID),
                                  ctypes.POINTER(ctypes.c_void_p))
AddRef = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.POINTER(Manager))
Release = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.POINTER(Manager))
Event = ctypes.CFUNCTYPE(ctypes.c_bool, ctypes.POINTER(Manager), ctypes.c_char_p,
                         ctypes.POINTER(ctypes.c_void_p))


class ManagerVtbl(ctypes.Structure):
    _fields_ = [("QueryInterface", QueryInterface), ("AddRef", AddRef), ("Release", Release),
                ("DUDIEventNoDataBase", Event), ("DUDIEventWithDataBase", Event)]


Manager._fields_ = [("lpVtbl", ctypes.POINTER(ManagerVtbl))]

GetManager = ctypes.CFUNCTYPE(None, ctypes.POINTER(ctypes.POINTER(Manager)))
ReleaseManager = ctypes.CFUNCTYPE(None)


class Procs(ctypes.Structure):
    _fields_ = [("GetManager", GetManager), ("ReleaseManager", ReleaseManager)]


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def ask(library, manager, operation, request):
    reply = ctypes.c_void_p()
    ok = getattr(manager.contents.lpVtbl.contents, operation)(manager, request.encode("utf-8"),
                                                              ctypes.byref(reply))
    check(reply.value is not None, operation + " handed no reply")
    text = ctypes.string_at(reply.value).decode("ascii") if reply.value else ""
    library.UlvKHD_FreeText(reply)
    return ok, text


def main():
    root, rendezvous_path = sys.argv[1], sys.argv[2]
    path = os.path.join(root, "AppModules", "UlvKHD", "libsvcloader.so")
    library = ctypes.CDLL(path)
    rendezvous = ctypes.CDLL(rendezvous_path)
    rendezvous.WinLookupClass.restype = ctypes.c_void_p
    rendezvous.WinLookupClass.argtypes = [ctypes.c_char_p]
    library.InitServiceFactory.restype = ctypes.c_bool
    library.UnServiceFactory.restype = ctypes.c_bool
    library.GetKHDManagerProcs.restype = ctypes.POINTER(Procs)
    library.UlvKHD_FreeText.argtypes = [ctypes.c_void_p]

    check(rendezvous.WinLookupClass(CLASS_NAME) is None, "class published before init")
    check(library.InitServiceFactory(), "InitServiceFactory")
    check(library.InitServiceFactory(), "InitServiceFactory twice")
    procs = library.GetKHDManagerProcs()
    address = ctypes.cast(procs, ctypes.c_void_p).value
    check(rendezvous.WinLookupClass(CLASS_NAME) == address, "record by export and rendezvous")

    manager = ctypes.POINTER(Manager)()
    procs.contents.GetManager(ctypes.byref(manager))
    if not check(bool(manager), "GetManager"):
        return
    asked = ctypes.c_void_p()
    check(manager.contents.lpVtbl.contents.QueryInterface(manager, ctypes.byref(MANAGER_IID),
                                                          ctypes.byref(asked)) == 0,
          "QueryInterface of the manager's identifier")
    check(asked.value == ctypes.cast(manager, ctypes.c_void_p).value, "the same manager")
    manager.contents.lpVtbl.contents.Release(ctypes.cast(asked, ctypes.POINTER(Manager)))

    ok, text = ask(library, manager, "DUDIEventNoDataBase", '{"khdId":1,"xm":"张三/李四"}')
    reply = json.loads(text)
    check(not ok and reply["messageCode"] == "10000001" and reply["data"] == {}, "refused " + text)
    check("\\u5f53\\u524d" in text, "escaped Chinese " + text)
    ok, text = ask(library, manager, "DUDIEventWithDataBase", '{"khdId":"3"}')
    check(not ok and json.loads(text)["messageCode"] == "10000101", "no installation " + text)
    ok, text = ask(library, manager, "DUDIEventWithDataBase", "[" * 40 + "]" * 40)
    check(not ok and json.loads(text)["messageCode"] == "10000001", "too deep " + text)

    manager.contents.lpVtbl.contents.Release(manager)
    procs.contents.ReleaseManager()
    check(library.UnServiceFactory(), "UnServiceFactory")
    check(rendezvous.WinLookupClass(CLASS_NAME) is None, "class withdrawn")
    check(library.InitServiceFactory(), "InitServiceFactory again")
    check(rendezvous.WinLookupClass(CLASS_NAME) == address, "published again")
    procs.contents.GetManager(ctypes.byref(manager))
    if check(bool(manager), "GetManager again"):
        ok, text = ask(library, manager, "DUDIEventNoDataBase", "{}")
        check(json.loads(text)["messageCode"] == "10000001", "second cycle " + text)
        manager.contents.lpVtbl.contents.Release(manager)
    procs.contents.ReleaseManager()
    check(library.UnServiceFactory(), "last UnServiceFactory")


def serve(path, requests, replies, mode):
    library = ctypes.CDLL(path)
    library.InitServiceFactory.restype = ctypes.c_bool
    library.UnServiceFactory.restype = ctypes.c_bool
    library.GetKHDManagerProcs.restype = ctypes.POINTER(Procs)
    library.UlvKHD_FreeText.argtypes = [ctypes.c_void_p]
    if not library.InitServiceFactory():
        sys.exit("InitServiceFactory failed")
    procs = library.GetKHDManagerProcs()
    manager = ctypes.POINTER(Manager)()
    procs.contents.GetManager(ctypes.byref(manager))
    if not manager:
        sys.exit("no manager")
    with open(requests, encoding="utf-8") as lines, open(replies, "w", encoding="ascii") as out:
        for line in lines:
            line = line.rstrip("\r\n")
            if len(line) < 3:
                continue
            operation = "DUDIEventNoDataBase" if line[0] == "N" else "DUDIEventWithDataBase"
            ok, text = ask(library, manager, operation, line[2:])
            out.write("%d %s\n" % (1 if ok else 0, text))
        if mode != "keep":
            manager.contents.lpVtbl.contents.Release(manager)
            procs.contents.ReleaseManager()
            if not library.UnServiceFactory():
                out.write("UnServiceFactory failed\n")
        # The files the process mapped its libraries from.
        seen = set()
        with open("/proc/self/maps") as maps:
            for entry in maps:
                fields = entry.split(None, 5)
                path = fields[5].strip() if len(fields) == 6 else ""
                if ".so" in os.path.basename(path) and path not in seen:
                    seen.add(path)
                    out.write("loaded %s\n" % path)


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "--requests":
        serve(*sys.argv[2:])
        sys.exit(1 if failures else 0)
    main()
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1 if failures else 0)
