#!/usr/bin/env bash
# racecard's manual page renders without a warning, and names every option
# `racecard --help` lists (and no option --help does not know).
# usage: man_page.sh RACECARD MANPAGE
set -u
racecard=$1 page=$2
if ! command -v groff >/dev/null 2>&1; then
  echo "SKIPPED: groff is not installed (Debian groff-base); the manual page was not rendered"
  exit 77
fi
status=0
warnings=$(groff -ww -z -man "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns on $page:"; echo "$warnings"; status=1
fi
# The page as a reader sees it, at 80 columns, hyphens as typed.
text=$(groff -man -Tutf8 -rLL=78n -P-c -P-b -P-u "$page" 2>/dev/null | sed 's/\xe2\x80\x90/-/g')
[ -n "$text" ] || { echo "$page renders to nothing"; exit 1; }
help=$("$racecard" --help) || { echo "racecard --help failed"; exit 1; }
options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
missing=$(comm -23 <(options <<<"$help") <(options <<<"$text"))
extra=$(comm -13 <(options <<<"$help") <(options <<<"$text"))
if [ -n "$missing" ]; then echo "racecard --help lists options the manual page lacks:"; echo "$missing"; status=1; fi
if [ -n "$extra" ]; then echo "the manual page names options racecard --help lacks:"; echo "$extra"; status=1; fi
# Every command's form of the help text is in the synopsis.
while IFS= read -r form; do
  form=${form#usage: }; form=$(sed 's/^ *//' <<<"$form")
  case $form in racecard*) ;; *) continue ;; esac
  flat=$(tr -s ' \n' ' ' <<<"$text")
  grep -qF -- "$form" <<<"$flat" || { echo "not in the synopsis: $form"; status=1; }
done < <(sed -n '1,/^$/p' <<<"$help")
[ $status = 0 ] && echo "racecard.1: renders clean, $(options <<<"$help" | wc -l) options as --help lists them"
exit $status
