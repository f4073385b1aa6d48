#!/usr/bin/env python3
"""Download benchmark: rizuda's worker (download_fetch: the dialog on the headless UI,
real target file) against `curl -s -o`, fetching one file from nginx on 127.0.0.1.

    download_bench.py --fetch build/bench/download_fetch [--size-mib 1024] [--rounds 5]

nginx (nginx-light) is configured in a temporary folder, started by this script and
stopped by its process id. The two clients run alternately, each round once with the
output on a tmpfs (/dev/shm) and once on the disk (a folder beside this build), each
as a process measured by GNU time: wall time, CPU time (user + system) and peak
resident memory. A second, small file shows that our peak memory does not grow with
the file size. Prints medians and our/curl ratios.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

NGINX_CONF = """
daemon off;
master_process off;
worker_processes 1;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log;
events {{ worker_connections 64; }}
http {{
    access_log off;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path {prefix}/body;
    proxy_temp_path {prefix}/proxy;
    fastcgi_temp_path {prefix}/fastcgi;
    uwsgi_temp_path {prefix}/uwsgi;
    scgi_temp_path {prefix}/scgi;
    types {{ application/octet-stream bin; }}
    default_type application/octet-stream;
    server {{
        listen 127.0.0.1:{port};
        root {root};
    }}
}}
"""


def free_port():
    # nginx takes a port number, so ask the kernel for a free one first.
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_file(path, size):
    block = os.urandom(1 << 20)
    with open(path, "wb") as f:
        left = size
        while left > 0:
            n = min(left, len(block))
            f.write(block[:n])
            left -= n


def measure(argv):
    # GNU time starts the client from its own small process: a child of this Python
    # process would report Python's resident size as its peak.
    with tempfile.NamedTemporaryFile(mode="r", suffix=".time") as report:
        result = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", report.name] + argv,
                                stdout=subprocess.DEVNULL)
        if result.returncode != 0:
            raise RuntimeError("%s failed with %d" % (argv[0], result.returncode))
        wall, user, system, rss_kib = report.read().split()[-4:]
    return float(wall), float(user) + float(system), int(rss_kib) / 1024.0


def start_nginx(prefix, root):
    port = free_port()
    conf = os.path.join(prefix, "nginx.conf")
    with open(conf, "w") as f:
        f.write(NGINX_CONF.format(prefix=prefix, root=root, port=port))
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    proc = subprocess.Popen([nginx, "-p", prefix, "-c", conf, "-e", os.path.join(prefix, "error.log")])
    for _ in range(500):
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.1):
                return proc, port
        except OSError:
            if proc.poll() is not None:
                break
            time.sleep(0.02)
    proc.kill()
    proc.wait()
    raise RuntimeError("nginx did not start (see %s/error.log)" % prefix)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fetch", required=True)
    parser.add_argument("--size-mib", type=int, default=1024)
    parser.add_argument("--small-mib", type=int, default=64)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--disk", default=None, help="folder on the disk for outputs")
    args = parser.parse_args()

    fetch = os.path.abspath(args.fetch)
    curl = shutil.which("curl")
    if not curl or not os.path.exists(fetch):
        sys.exit("download_bench: needs curl and %s" % fetch)
    disk_base = args.disk or os.path.dirname(fetch)
    outputs = {"tmpfs": tempfile.mkdtemp(prefix="rizuda-dl-", dir="/dev/shm"),
               "disk": tempfile.mkdtemp(prefix="rizuda-dl-", dir=disk_base)}
    server_dir = tempfile.mkdtemp(prefix="rizuda-nginx-", dir=disk_base)
    root = os.path.join(server_dir, "www")
    os.makedirs(root)
    nginx = None
    try:
        make_file(os.path.join(root, "big.bin"), args.size_mib << 20)
        make_file(os.path.join(root, "small.bin"), args.small_mib << 20)
        nginx, port = start_nginx(server_dir, root)
        url = "http://127.0.0.1:%d/" % port
        clients = {
            "rizuda": lambda name, out: [fetch, url + name, out],
            "curl": lambda name, out: [curl, "-s", "-o", out, url + name],
        }
        # One warm-up each, so the server's file sits in the page cache for everyone.
        for client in clients.values():
            measure(client("big.bin", os.path.join(outputs["tmpfs"], "warm")))
        os.remove(os.path.join(outputs["tmpfs"], "warm"))

        results = {}
        for _ in range(args.rounds):
            for where, folder in outputs.items():
                for name, client in clients.items():
                    out = os.path.join(folder, "out.bin")
                    results.setdefault((where, name), []).append(measure(client("big.bin", out)))
                    if os.path.getsize(out) != args.size_mib << 20:
                        raise RuntimeError("%s wrote a short file" % name)
                    os.remove(out)
        small = [measure(clients["rizuda"]("small.bin", os.path.join(outputs["tmpfs"], "s.bin")))
                 for _ in range(3)]

        print("download benchmark: %d MiB from nginx on 127.0.0.1, %d rounds, medians"
              % (args.size_mib, args.rounds))
        print("%-6s %-7s %9s %9s %9s" % ("output", "client", "wall s", "cpu s", "rss MiB"))
        for where in outputs:
            med = {}
            for name in clients:
                runs = results[(where, name)]
                med[name] = [statistics.median(r[i] for r in runs) for i in range(3)]
                print("%-6s %-7s %9.3f %9.3f %9.1f" % (where, name, *med[name]))
            print("%-6s ratio   wall %.2f  cpu %.2f  (rizuda / curl)"
                  % (where, med["rizuda"][0] / med["curl"][0], med["rizuda"][1] / med["curl"][1]))
        print("rizuda peak rss: %.1f MiB for %d MiB, %.1f MiB for %d MiB"
              % (statistics.median(r[2] for r in results[("tmpfs", "rizuda")]), args.size_mib,
                 statistics.median(r[2] for r in small), args.small_mib))
    finally:
        if nginx is not None:
            nginx.send_signal(signal.SIGTERM)
            try:
                nginx.wait(timeout=10)
            except subprocess.TimeoutExpired:
                nginx.kill()
                nginx.wait()
        for folder in list(outputs.values()) + [server_dir]:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
