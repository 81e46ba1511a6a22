#!/bin/bash
# A Slurm job array that corrects a list of traces: task i takes line i of
# the list (or, with LINES_PER_TASK=n, its i-th group of n lines) and
# corrects those traces with one `instcor` run, one trace per processor the
# task was given. Submit from the directory the list's relative names start
# from, with one task per line of the list:
#
#   find archive -name '*.BHZ' ! -name 'RESP.*' > traces.list
#   sbatch --array=1-$(wc -l < traces.list) examples/slurm-correct.sbatch \
#          traces.list -u nm -b 0.002,0.005,1,2 -d corrected --plot figures
#
# Arguments: the list, then instcor's options (with -d or -s). instcor,
# evalresp and awk must be on the PATH of the compute nodes and SACAUX set
# (sbatch passes the submitting shell's environment on by default). The
# --array below is a placeholder for the command line's; a task beyond the
# end of the list has nothing to do and ends with exit status 0. For a
# list longer than the cluster's largest array (MaxArraySize), give each
# task several lines:
#
#   LINES_PER_TASK=32 sbatch --cpus-per-task=8 --array=1-$(( ($(wc -l < traces.list) + 31) / 32 )) ...
#
#SBATCH --job-name=instcor
#SBATCH --array=1-100
#SBATCH --cpus-per-task=1
#SBATCH --output=instcor-%A_%a.out
set -euo pipefail

if [ $# -lt 1 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=1-N slurm-correct.sbatch LIST INSTCOR-OPTION..." >&2
  exit 2
fi
list=$1
shift

lines=${LINES_PER_TASK:-1}
first=$(( (SLURM_ARRAY_TASK_ID - 1) * lines + 1 ))
last=$(( first + lines - 1 ))
traces=()
while IFS= read -r trace; do
  [ -n "$trace" ] && traces+=("$trace")
done < <(sed -n "${first},${last}p" "$list")

if [ ${#traces[@]} -eq 0 ]; then
  echo "slurm-correct: no trace on lines $first to $last of $list"
  exit 0
fi
exec instcor -j "${SLURM_CPUS_PER_TASK:-1}" "$@" -- "${traces[@]}"
