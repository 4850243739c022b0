"""Plays every career level at three paces and prints what it takes to win each.

Each run is the game binary, headless, in the game scene with the level's keys stored
as a tap on its map button stores them (and the first-order guide seen), played by
--bot --bot-pace PACE --seed SEED for the level's whole clock and ten seconds more.
A run is won when its log says so; the time left at the win is the level's stored
best time. The stars a pace earns are those of its median share of time left.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

PACES = ["novice", "casual", "expert"]
WON = "Wow, You beat the level! :)"
FPS = 50


def career_levels(root):
    with open(os.path.join(root, "data", "scenes", "LevelSelection-vx.json")) as f:
        scene = json.load(f)
    levels = []

    def walk(objects):
        for o in objects:
            for c in o.get("components", []):
                if c.get("type") == "CareerLevelSetup":
                    levels.append(c["fields"])
            walk(o.get("children", []))

    walk(scene["objects"])
    return sorted(levels, key=lambda l: l["levelID"])


def level_sets(level):
    # The keys a tap on the level's button stores (storeCareerLevel), with the guide seen.
    products = level.get("availableProducts", [])
    sets = ["guideDone=i:1", "gameMode=s:CAREER",
            "careerLevelID=i:%d" % level["levelID"],
            "careerPrize=i:%d" % level.get("levelPrize", 150),
            "careerGoalBallance=i:%d" % level.get("careerGoalBallance", 1500),
            "careerAvailableTime=i:%d" % level.get("careerAvailableTime", 300),
            "availableProducts=i:%d" % len(products),
            "canUseCandy=i:%d" % (1 if level.get("canUseCandy", True) else 0),
            "careerTwoStarTimeShare=f:%r" % level.get("twoStarTimeShare", 0.35),
            "careerThreeStarTimeShare=f:%r" % level.get("threeStarTimeShare", 0.55)]
    sets += ["careerProduct_%d=i:%d" % (i, p) for i, p in enumerate(products)]
    out = []
    for s in sets:
        out += ["--set", s]
    return out


def play(binary, root, level, pace, seed):
    """(won, seconds left at the win or None)."""
    with tempfile.TemporaryDirectory(prefix="difficulty-") as tmp:
        store, log = os.path.join(tmp, "s.db"), os.path.join(tmp, "run.log")
        frames = (level.get("careerAvailableTime", 300) + 10) * FPS
        cmd = [binary, "--headless", "--scene", "Game-vx", "--seed", str(seed), "--frames", str(frames),
               "--bot", "--bot-pace", pace, "--settings", store, "--log", log] + level_sets(level)
        r = subprocess.run(cmd, cwd=root, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            raise RuntimeError("level %d %s seed %d: exit %d: %s" % (level["levelID"], pace, seed, r.returncode,
                                                                    r.stderr.strip()[-300:]))
        with open(log) as f:
            won = WON in f.read()
        if not won:
            return False, None
        p = subprocess.run([binary, "--settings", store, "--print-settings"], cwd=root, capture_output=True, text=True)
        stored = json.loads(p.stdout)
        kept = stored.get("careerBestTime_%d" % level["levelID"])
        return True, kept["value"] if kept else None


def stars(share, level):
    if share >= level.get("threeStarTimeShare", 0.55):
        return 3
    if share >= level.get("twoStarTimeShare", 0.35):
        return 2
    return 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build-rel")
    ap.add_argument("--seeds", type=int, default=20)
    ap.add_argument("--levels", default="")
    ap.add_argument("--paces", default=",".join(PACES))
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    ap.add_argument("--json", default="")
    a = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    binary = os.path.abspath(os.path.join(a.build, "stackhouse"))
    if not os.access(binary, os.X_OK):
        sys.exit("difficulty: no game binary at %s (build it first: cmake --build %s -j6)" % (binary, a.build))
    paces = [p for p in a.paces.split(",") if p]
    for p in paces:
        if p not in PACES:
            sys.exit("difficulty: --paces takes novice, casual and expert, not \"%s\"" % p)
    levels = career_levels(root)
    if a.levels:
        wanted = {int(x) for x in a.levels.split(",") if x}
        levels = [l for l in levels if l["levelID"] in wanted]
    if a.jobs < 1:
        sys.exit("difficulty: --jobs needs at least 1")

    started = time.monotonic()
    runs = [(l, p, s) for l in levels for p in paces for s in range(1, a.seeds + 1)]
    # The longest levels first, so that no long run is left alone at the end.
    order = sorted(range(len(runs)), key=lambda i: -runs[i][0].get("careerAvailableTime", 300))
    results = [None] * len(runs)
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {i: pool.submit(play, binary, root, *runs[i]) for i in order}
        for i, fut in futures.items():
            results[i] = fut.result()
    elapsed = time.monotonic() - started

    table = []
    head = "%5s %6s %5s  %-18s" % ("level", "goal", "time", "products")
    head += "".join(" %7s" % ("win " + p[:3]) for p in paces)
    head += "".join(" %7s" % ("left " + p[:3]) for p in paces)
    head += "".join(" %5s" % ("* " + p[:3]) for p in paces)
    print(head)
    for l in levels:
        row = {"level": l["levelID"], "goal": l.get("careerGoalBallance"), "time": l.get("careerAvailableTime"),
               "products": l.get("availableProducts", []), "candy": l.get("canUseCandy", True), "paces": {}}
        for p in paces:
            got = [results[i] for i, r in enumerate(runs) if r[0] is l and r[1] == p]
            shares = [left / l["careerAvailableTime"] for won, left in got if won and left is not None]
            wins = sum(1 for won, _ in got if won)
            median = statistics.median(shares) if shares else None
            row["paces"][p] = {"winRate": wins / len(got), "medianShareLeft": median,
                               "stars": stars(median, l) if median is not None else 0}
        table.append(row)
        line = "%5d %6d %5d  %-18s" % (row["level"], row["goal"], row["time"],
                                       ",".join(map(str, row["products"])) + ("" if row["candy"] else " -c"))
        line += "".join(" %6d%%" % round(100 * row["paces"][p]["winRate"]) for p in paces)
        line += "".join(" %7s" % ("-" if row["paces"][p]["medianShareLeft"] is None
                                  else "%d%%" % round(100 * row["paces"][p]["medianShareLeft"])) for p in paces)
        line += "".join(" %5s" % (row["paces"][p]["stars"] or "-") for p in paces)
        print(line)
    print("(-c: no candy)  %d runs, %d seeds, %d jobs, %.1f s" % (len(runs), a.seeds, a.jobs, elapsed))
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"levels": table, "seconds": elapsed, "jobs": a.jobs, "seeds": a.seeds}, f, indent=1)


if __name__ == "__main__":
    main()
