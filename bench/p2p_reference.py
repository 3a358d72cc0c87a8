#!/usr/bin/env python3
"""The native reference swarm beside the engine's: Debian's python3-libtorrent
with one and with four seeders and one downloader on loopback (256 KiB pieces,
no DHT, no local discovery, no port mapping, encryption off, TCP only), for the
same three data sets: one file of 64 MiB, 1,000 files of 64 KiB, and 32 files of
1 MiB with one of 32 MiB. Each run is timed from the downloader's start until
every piece is checked and written. Each data set is shared both as the
library's default hybrid torrent (v1 and v2 hashes) and as a v1-only one,
three runs of each by turns; the reference's figure is the median of the three
of the faster form, so that it is the strongest honest reference. Prints
`figure:` lines, or one line saying why it could not run."""

import os
import shutil
import sys
import tempfile
import time

PIECE = 256 * 1024
PATIENCE = 300.0
SETS = {
    "big": [("big/file.bin", 64 * 1024 * 1024)],
    "small": [("small/file%d.bin" % i, 64 * 1024) for i in range(1000)],
    "mixed": [("mixed/file%d.bin" % i, 1024 * 1024) for i in range(32)] + [("mixed/big.bin", 32 * 1024 * 1024)],
}
SOURCES = (1, 4)
RUNS = 3
FORMS = ("hybrid", "v1")


def settings(lt):
    return {
        "listen_interfaces": "127.0.0.1:0",
        "enable_dht": False,
        "enable_lsd": False,
        "enable_upnp": False,
        "enable_natpmp": False,
        "enable_outgoing_utp": False,
        "enable_incoming_utp": False,
        "out_enc_policy": 2,  # disabled
        "in_enc_policy": 2,
        "allow_multiple_connections_per_ip": True,
        "alert_mask": 0,
    }


def write_files(root, files):
    for name, size in files:
        path = os.path.join(root, "set", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(os.urandom(size))


def make_torrent(lt, root, form):
    storage = lt.file_storage()
    lt.add_files(storage, os.path.join(root, "set"))
    flags = lt.create_torrent.v1_only if form == "v1" else 0
    creator = lt.create_torrent(storage, PIECE, flags)
    lt.set_piece_hashes(creator, root)
    return lt.torrent_info(creator.generate())


def wait_until(condition):
    start = time.monotonic()
    while not condition():
        if time.monotonic() - start > PATIENCE:
            return False
        time.sleep(0.005)
    return True


def start_seeders(lt, info, seeddir, sources):
    """Sessions that seed the torrent, or None when they do not start."""
    seeders = []
    for _ in range(sources):
        seeder = lt.session(settings(lt))
        seeded = seeder.add_torrent({"ti": info, "save_path": seeddir})
        seeders.append((seeder, seeded))
    if not wait_until(lambda: all(seeded.status().is_seeding for _, seeded in seeders)):
        return None
    return seeders


def download(lt, info, seeders, fetchdir):
    """Seconds until a new downloader holds every piece, or None."""
    downloader = lt.session(settings(lt))
    try:
        start = time.monotonic()
        fetched = downloader.add_torrent({"ti": info, "save_path": fetchdir})
        for seeder, _ in seeders:
            fetched.connect_peer(("127.0.0.1", seeder.listen_port()))
        if not wait_until(lambda: fetched.status().is_seeding):
            return None
        return time.monotonic() - start
    finally:
        del downloader
        shutil.rmtree(fetchdir, ignore_errors=True)


def median(values):
    """The middle value; None when most runs did not finish."""
    finished = sorted(value if value is not None else float("inf") for value in values)
    middle = finished[len(finished) // 2]
    return middle if middle != float("inf") else None


def measure(lt, files, sources):
    """The median seconds of each form's runs (None for a form whose runs
    mostly did not finish). Every seeder shares the same files."""
    root = tempfile.mkdtemp(prefix="velkor-p2p-reference-")
    swarms = {}
    try:
        seeddir = os.path.join(root, "seed")
        write_files(seeddir, files)
        for form in FORMS:
            info = make_torrent(lt, seeddir, form)
            swarms[form] = (info, start_seeders(lt, info, seeddir, sources))
        runs = {form: [] for form in FORMS}
        for run in range(RUNS):
            for form in FORMS:
                info, seeders = swarms[form]
                fetchdir = os.path.join(root, "fetch-%s-%d" % (form, run))
                runs[form].append(download(lt, info, seeders, fetchdir) if seeders else None)
        return {form: median(seconds) for form, seconds in runs.items()}
    finally:
        swarms.clear()
        shutil.rmtree(root, ignore_errors=True)


def main():
    try:
        import libtorrent as lt
    except ImportError as error:
        print("reference swarm cannot run: %s" % error)
        return 0
    for name, files in SETS.items():
        size = sum(length for _, length in files)
        for sources in SOURCES:
            forms = measure(lt, files, sources)
            run = "p2p_native_reference_%s_%dsrc" % (name, sources)
            for form, seconds in forms.items():
                if seconds is not None:
                    print("figure: %s_%s_seconds %.2f s" % (run, form, seconds))
            finished = [seconds for seconds in forms.values() if seconds is not None]
            if not finished:
                print("reference swarm of %s from %d seeders did not finish within %d s" % (name, sources, PATIENCE))
                continue
            seconds = min(finished)
            print("figure: %s_seconds %.2f s" % (run, seconds))
            print("figure: %s_rate %.2f MB/s" % (run, size / 1e6 / seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
