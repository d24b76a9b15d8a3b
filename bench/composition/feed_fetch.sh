#!/usr/bin/env bash
# The fetch of a 200 KB feed from a local server (python3's http.server, Content-Length framing),
# two builds of bench_feed_fetch interleaved: for each round, one process of each, in turn, each
# warming up with one fetch and then timing one. Prints every round and the medians with their
# spread (minimum, quartiles, maximum).
#
# Usage: bench/composition/feed_fetch.sh <bench_feed_fetch A> <bench_feed_fetch B> [rounds]
set -euo pipefail
A=$1
B=$2
ROUNDS=${3:-20}
ROOT=$(mktemp -d)
trap 'kill "$SERVER" 2>/dev/null || true; rm -rf "$ROOT"' EXIT
python3 - "$ROOT/feed.xml" <<'PY'
import random, sys
random.seed(7)
body = '<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0"><channel><title>Feed</title>\n'
while len(body) < 200 * 1024:
    body += '<item><title>Item %d</title><description>%s</description></item>\n' % (
        random.getrandbits(31), ''.join(random.choice('abcdefghij ') for _ in range(300)))
body += '</channel></rss>\n'
open(sys.argv[1], 'w').write(body)
PY
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$ROOT" >/dev/null 2>&1 &
SERVER=$!
URL=http://127.0.0.1:$PORT/feed.xml
for _ in $(seq 50); do curl -sf -o /dev/null "$URL" && break; sleep 0.1; done
export no_proxy=127.0.0.1
for i in $(seq "$ROUNDS"); do
  echo "$i a $("$A" "$URL" 1)"
  echo "$i b $("$B" "$URL" 1)"
done | tee "$ROOT/rounds"
python3 - "$ROOT/rounds" "$(stat -c %s "$ROOT/feed.xml")" <<'PY'
import statistics, sys
times = {'a': [], 'b': []}
for line in open(sys.argv[1]):
    _, side, ms = line.split()
    times[side].append(float(ms))
print('feed of %s bytes, %d rounds' % (sys.argv[2], len(times['a'])))
for side in 'ab':
    t = sorted(times[side])
    q = statistics.quantiles(t, n=4)
    print('%s: median %.3f ms, min %.3f, q1 %.3f, q3 %.3f, max %.3f' % (
        side, statistics.median(t), t[0], q[0], q[2], t[-1]))
PY
