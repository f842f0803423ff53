# Sourced by the comparison tools: runs the caller's exported compare_seed
# (arguments: its two settings and a seed; prints "same SEED" or
# "DIFFERENT SEED") for every seed on JOBS cores, and reports.
#
#   compare_every_seed JOBS "SEEDS" SETTING1 SETTING2 "what is the same"
#
# Exit status 0 when every seed gave the same stream, 1 otherwise.
compare_every_seed() {
  local jobs=$1 seeds=$2 first=$3 second=$4 same=$5
  local results total different
  results=$(printf '%s\n' $seeds |
    xargs -P "$jobs" -I{} bash -c 'compare_seed "$1" "$2" "$3"' _ "$first" "$second" {})
  total=$(grep -c . <<<"$results")
  different=$(grep '^DIFFERENT' <<<"$results" | sort -k2 -n || true)
  if [ -n "$different" ]; then
    echo "$different"
    echo "$(grep -c . <<<"$different") of $total seeds differ"
    return 1
  fi
  echo "all $total seeds give the same stream$same"
}
