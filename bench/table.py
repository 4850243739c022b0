#!/usr/bin/env python3
"""The game beside the floor, in one run: frame rate uncapped at 1280x720 and
1920x1080, p99 frame time at the 50 fps cap with a full diner (the game's bot
serving), start to the first drawn frame, peak memory, and bot_bench's count of
heap allocations a frame. Run it through bench/table.sh (two cores, Xvfb).

Both programs are measured the same way: the swap_timer shim (LD_PRELOAD)
records when each frame is presented, wait4 gives the peak resident memory.
The uncapped game frame rate comes from window_bench, which drives the real
engine and window with the cap off. The floor does the same work as the
game's frame: it draws the sprites that sprite_census finds in a full diner
(four customers seated, waiting), each picture at its own size and mipmapped
where drawn small (floor --pictures). The frame is also set beside the
present-only floor, which shows one still frame again and again: the least any
frame can cost (floor --present-only). Peak memory is also set beside the floor
holding one texture for every sprite (an extra row, the floor of earlier
tables).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(HERE, "..", "build-rel"), help="build folder (default build-rel)")
    p.add_argument("--game", help="the stackhouse binary to measure (default BUILD/stackhouse)")
    p.add_argument("--window-bench", help="window_bench binary (default BUILD/window_bench)")
    p.add_argument("--starts", type=int, default=9, help="program starts per side for the start figure")
    p.add_argument("--frames", type=int, default=1500, help="frames of the capped full-diner run")
    p.add_argument("--cook", choices=("bot", "script"), default="bot",
                   help="who fills the diner for the p99 run: the game's --bot, or an input script")
    p.add_argument("--json", help="also write the figures to this file")
    return p.parse_args()


def percentile(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(q * (len(v) - 1))))]


def timed_run(cmd, tmp):
    """Runs cmd with the shim; returns (launch ns, swap times ns, peak RSS MB)."""
    out = os.path.join(tmp, "swaps.txt")
    if os.path.exists(out):
        os.remove(out)
    env = dict(os.environ, LD_PRELOAD=ARGS.shim, SWAP_TIMER_OUT=out)
    t0 = time.time_ns()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(cmd), proc.returncode, stderr.decode(errors="replace")[-800:]))
    with open(out) as f:
        swaps = [int(line) for line in f if line.strip()]
    if not swaps:
        sys.exit("%s presented no frame" % " ".join(cmd))
    return t0, swaps, usage.ru_maxrss / 1024.0


def frame_times_ms(swaps, skip):
    return [(b - a) / 1e6 for a, b in zip(swaps[skip:], swaps[skip + 1:])]


def game_cmd(tmp, frames, extra=()):
    store = os.path.join(tmp, "game.store")
    for suffix in ("", "-wal", "-shm", "-journal"):
        if os.path.exists(store + suffix):
            os.remove(store + suffix)
    return [ARGS.game, "--scene", "Game-vx", "--frames", str(frames), "--seed", "1", "--settings", store,
            "--network", "off", "--width", "1280", "--height", "720", "--log", "/dev/null", *extra]


def full_diner_script(tmp, frames):
    """For builds without --bot: a cook who keeps the grill busy while the seats fill (a raw
    patty onto the grill, once it has cooked and burnt into the bin, over and over)."""
    path = os.path.join(tmp, "full_diner.txt")
    with open(path, "w") as f:
        for start in range(100, frames - 60, 400):
            f.write("%d down -5.2 -4.6\n%d move -5.1 -3.5\n%d move -5 -2.6\n%d up\n" %
                    (start, start + 2, start + 4, start + 6))
            t = start + 330
            f.write("%d down -5 -1.85\n%d move 0 -2\n%d move @TrashBin\n%d up\n" % (t, t + 2, t + 4, t + 6))
    return path


def floor_cmd(w, h, frames, fps, extra=("--pictures",)):
    return [ARGS.floor, "--width", str(w), "--height", str(h), "--frames", str(frames), "--fps", str(fps),
            "--sprites", ARGS.sprites, *extra]


def uncapped_game_ms(w, h):
    out = subprocess.run([ARGS.window_bench, "--benchmark_filter=BM_GameFrameUncapped/%d/%d/" % (w, h),
                          "--benchmark_format=json"], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("window_bench failed: " + out.stderr[-800:])
    runs = json.loads(out.stdout)["benchmarks"]
    if not runs or runs[0].get("error_occurred"):
        sys.exit("window_bench measured nothing: " + out.stdout[-800:])
    return 1000.0 / runs[0]["fps"]


def allocations_per_frame():
    """bot_bench's operator new calls in the frames where the bot serves, every frame counted:
    the mean and the most in one frame (None without bot_bench)."""
    bench = os.path.join(os.path.dirname(ARGS.window_bench), "bot_bench")
    if not os.path.exists(bench):
        return None
    out = subprocess.run([bench, "--benchmark_filter=BM_ServingFrameAllocations", "--benchmark_format=json"],
                         capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("bot_bench failed: " + out.stderr[-800:])
    run = json.loads(out.stdout)["benchmarks"][0]
    return run["allocsPerFrame"], int(run["allocsMax"])


def uncapped_floor_ms(tmp, w, h, extra=("--pictures",)):
    _, swaps, _ = timed_run(floor_cmd(w, h, 400, 0, extra), tmp)
    return statistics.mean(frame_times_ms(swaps, 50))


def start_ms(tmp, cmd_fn):
    times = []
    for _ in range(ARGS.starts):
        t0, swaps, _ = timed_run(cmd_fn(), tmp)
        times.append((swaps[0] - t0) / 1e6)
    return statistics.median(times)


def main():
    global ARGS
    ARGS = parse_args()
    b = os.path.abspath(ARGS.build)
    ARGS.game = os.path.abspath(ARGS.game or os.path.join(b, "stackhouse"))
    ARGS.window_bench = os.path.abspath(ARGS.window_bench or os.path.join(b, "window_bench"))
    ARGS.floor = os.path.join(b, "floor")
    ARGS.shim = os.path.join(b, "libswap_timer.so")
    with tempfile.TemporaryDirectory(prefix="sh_table.") as tmp:
        ARGS.sprites = os.path.join(tmp, "sprites.txt")
        with open(ARGS.sprites, "w") as f:
            subprocess.run([os.path.join(b, "sprite_census")], stdout=f, stderr=subprocess.DEVNULL, check=True)
        rows = []

        for w, h in ((1280, 720), (1920, 1080)):
            g, fl = uncapped_game_ms(w, h), uncapped_floor_ms(tmp, w, h)
            rows.append(("fps uncapped %dx%d" % (w, h), "%.1f fps (%.2f ms)" % (1000 / g, g),
                         "%.1f fps (%.2f ms)" % (1000 / fl, fl), g / fl))
            po = uncapped_floor_ms(tmp, w, h, ("--present-only",))
            rows.append(("frame uncapped %dx%d, present-only floor" % (w, h), "%.2f ms" % g, "%.2f ms" % po, g / po))

        # The game's own bot serves the customers: the seats fill, patties grill, plates go out.
        cook = ("--bot",) if ARGS.cook == "bot" else ("--input", full_diner_script(tmp, ARGS.frames))
        _, swaps, game_mb = timed_run(game_cmd(tmp, ARGS.frames, cook), tmp)
        gt = frame_times_ms(swaps, 250)  # from the time the seats fill
        _, swaps, floor_mb = timed_run(floor_cmd(1280, 720, ARGS.frames, 50), tmp)
        ft = frame_times_ms(swaps, 250)
        gp, fp = percentile(gt, 0.99), percentile(ft, 0.99)
        rows.append(("p99 frame, 50 fps cap, full diner (%s)" % ARGS.cook, "%.2f ms (mean %.2f, worst %.1f)" % (gp, statistics.mean(gt), max(gt)),
                     "%.2f ms (mean %.2f, worst %.1f)" % (fp, statistics.mean(ft), max(ft)), gp / fp))

        gs = start_ms(tmp, lambda: game_cmd(tmp, 1))
        fs = start_ms(tmp, lambda: floor_cmd(1280, 720, 1, 0))
        rows.append(("start to first frame (Game-vx)", "%.1f ms" % gs, "%.1f ms" % fs, gs / fs))
        rows.append(("peak memory (Game-vx, %d frames)" % ARGS.frames, "%.1f MB" % game_mb, "%.1f MB" % floor_mb,
                     game_mb / floor_mb))
        # The same game figure beside the floor of earlier tables: one texture for every sprite.
        _, _, shared_mb = timed_run(floor_cmd(1280, 720, ARGS.frames, 50, ()), tmp)
        rows.append(("peak memory, floor with one texture for all", "%.1f MB" % game_mb,
                     "%.1f MB" % shared_mb, game_mb / shared_mb))

        allocs = allocations_per_frame()
        if allocs is not None:
            rows.append(("heap allocations a frame (bot serving, headless)", "mean %.2f, max %d (every frame)" % allocs,
                         "-", None))

    widths = [max(len(str(r[i])) for r in rows + [("figure", "Stackhouse", "floor")]) for i in range(3)]
    line = "| %-*s | %-*s | %-*s | %5s |"
    print(line % (widths[0], "figure", widths[1], "Stackhouse", widths[2], "floor", "ratio"))
    print("|%s|%s|%s|%s|" % ("-" * (widths[0] + 2), "-" * (widths[1] + 2), "-" * (widths[2] + 2), "-" * 7))
    for name, g, fl, ratio in rows:
        print(line % (widths[0], name, widths[1], g, widths[2], fl, "-" if ratio is None else "%.2f" % ratio))
    if ARGS.json:
        with open(ARGS.json, "w") as f:
            json.dump([{"figure": r[0], "stackhouse": r[1], "floor": r[2], "ratio": r[3]} for r in rows], f, indent=1)


if __name__ == "__main__":
    main()
