#!/usr/bin/env bash
# Synthesises the game's sounds into Assets/GameData/Sounds/: sox renders, lame encodes
# (mono, 44.1 kHz). Deterministic: sox runs in repeatable mode (fixed noise seeds), and the
# encoder writes no dates. Installs sox and lame when they are missing.
set -Eeuo pipefail
shopt -s inherit_errexit

# Music loops, one per line:
#   file | beats per minute | chords, one per bar | melody, note:eighths ("-" rests) |
#   lead voice | pad voice | bass, one bar in eighths (x root, o fifth, . rest) |
#   drums, one bar in eighths (k kick, s snare, h hat, . rest)
music=(
  "BGM/StartMenuBgm.mp3|72|C Am F G C Am F G|E5:2 G5:2 C6:3 B5:1 A5:4 C6:2 E5:2 F5:2 A5:2 C6:2 A5:2 B5:4 D5:2 G5:2 E5:2 G5:2 C6:3 D6:1 E6:4 C6:2 A5:2 A5:2 F5:2 C6:2 F5:2 G5:6 -:2|pluck|sine|x...o...|"
  "BGM/ChapterCalm.mp3|80|F Dm Bb C F Dm Bb C|A4:3 C5:1 F5:4 D5:2 F5:2 A4:4 Bb4:2 D5:2 F5:4 E5:2 G5:2 C5:4 A4:2 C5:2 F5:3 G5:1 A5:4 F5:2 D5:2 A4:2 Bb4:2 F5:4 G5:2 E5:2 C5:2 G4:2|soft|triangle|x..x.o..|"
  "BGM/ChapterTense.mp3|66|Am Am F E Am Dm F E|-:4 E5:2 F5:2 E5:8 -:4 C5:2 B4:2 G#4:8 -:4 E5:2 A5:2 F5:8 A5:4 F5:4 G#5:6 -:2|soft|saw|x.......|k.k.....|"
  "BGM/Chase.mp3|140|Dm Dm Bb C Dm Dm Bb A Dm Dm Bb C Gm Gm A A|D5:1 F5:1 A5:1 D6:1 A5:1 F5:1 D5:1 F5:1 D5:1 F5:1 A5:1 D6:1 C6:2 A5:2 Bb5:1 A5:1 F5:1 D5:1 F5:2 G5:2 C6:1 Bb5:1 G5:1 E5:1 G5:2 C6:2 D5:1 F5:1 A5:1 D6:1 A5:1 F5:1 D5:1 F5:1 D5:1 F5:1 A5:1 D6:1 E6:2 C#6:2 D6:1 A5:1 F5:1 D5:1 F5:2 Bb5:2 A5:1 G5:1 F5:1 E5:1 C#5:2 E5:2 D5:1 F5:1 A5:1 D6:1 A5:1 F5:1 D5:1 F5:1 D5:1 F5:1 A5:1 D6:1 C6:2 A5:2 Bb5:1 A5:1 F5:1 D5:1 F5:2 G5:2 C6:1 Bb5:1 G5:1 E5:1 G5:2 C6:2 G5:1 Bb5:1 D6:1 G6:1 D6:1 Bb5:1 G5:1 Bb5:1 G5:1 Bb5:1 D6:1 Bb5:1 A5:2 G5:2 A5:1 C#6:1 E6:1 A6:1 E6:1 C#6:1 A5:1 E5:1 A5:4 -:4|square|saw|xxoxxxox|k.hsk.hs|"
)

# Effects, one per line: file | recipe | recipe arguments
effects=(
  "UI/Write.mp3|tick|0.08 3200"
  "UI/Click.mp3|click|0.06 1400"
  "UI/Page.mp3|page|0.6"
  "UI/Rain.mp3|rain|8"
  "UI/Wind.mp3|wind|8"
  "UI/Door.mp3|knock|3 0.3"
  "UI/Bell.mp3|chime|2.5 880"
  "UI/Slip.mp3|slip|0.28 520"
  "子弹飞过.mp3|whoosh|0.4"
  "Explode.mp3|boom|1.4"
  "Character/危.mp3|voice|triangle 196 233 175"
  "Character/慕.mp3|voice|sine 392 349 440"
  "Character/Qiro.mp3|voice|square 784 988 880 1175"
)

rate=44100
music_kbps=112
effect_kbps=96

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out_dir="$root/Assets/GameData/Sounds"

log() { echo "make_sounds: $*" >&2; }
die() { log "error: $*"; exit 1; }
# Reported once, by the main shell, whatever subshell the failure started in.
trap '[ "$BASH_SUBSHELL" -ne 0 ] || log "error: command failed (line $LINENO): $BASH_COMMAND"' ERR

ensure_packages() {
  local missing=() p
  for p in sox lame libsox-fmt-mp3; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  log "installing ${missing[*]}"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q || die "apt-get update failed"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" \
    || die "could not install ${missing[*]}"
}

# sox in repeatable mode, undithered, quiet except for warnings.
sx() { sox -R -D -V2 "$@"; }
# Renders a generated signal: gen OUT.wav EFFECT...; the first effect is usually "synth".
gen() { local o=$1; shift; sx -r "$rate" -c 1 -n -b 16 "$o" "$@"; }
secs() { awk -v n="$1" -v r="$rate" 'BEGIN { printf "%.6f", n / r }'; }
mul() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a * b }'; }
samples() { soxi -s "$1"; }

# Semitones above A4 of a note name such as "C#5" or "Bb3".
note_offset() {
  local n=$1 letter=${1:0:1} acc="" oct semi
  case "$letter" in
    C) semi=0 ;; D) semi=2 ;; E) semi=4 ;; F) semi=5 ;; G) semi=7 ;; A) semi=9 ;; B) semi=11 ;;
    *) die "bad note name '$n'" ;;
  esac
  oct=${n:1}
  case "$oct" in \#*) acc="#"; oct=${oct:1} ;; b*) acc="b"; oct=${oct:1} ;; esac
  [[ "$oct" =~ ^[0-9]$ ]] || die "bad octave in note '$n'"
  [ "$acc" = "#" ] && semi=$((semi + 1))
  [ "$acc" = "b" ] && semi=$((semi - 1))
  echo $(( 12 * (oct + 1) + semi - 69 ))
}

# Semitones above A4 of the root, third and fifth of a chord such as "Am" or "Bb", rooted in octave 3.
chord_notes() {
  local c=$1 rootName third=4
  if [[ "$c" == *m ]]; then third=3; rootName=${c%m}; else rootName=$c; fi
  local r; r=$(note_offset "${rootName}3")
  echo "$r $((r + third)) $((r + 7))"
}

# One note of exactly N samples in a voice: note_file VOICE OFFSET N -> path (cached).
note_file() {
  local voice=$1 off=$2 n=$3 f="$work/n_${1}_${2}_${3}.wav"
  [ -f "$f" ] && { echo "$f"; return; }
  local d; d=$(secs "$n")
  case "$voice" in
    pluck) gen "$f" synth "${n}s" pluck "%$off" fade t 0.004 0 "$(mul "$d" 0.5)" gain -4 ;;
    soft) gen "$f" synth "${n}s" triangle "%$off" gain -6 lowpass 2200 fade q 0.03 0 "$(mul "$d" 0.6)" ;;
    square) gen "$f" synth "${n}s" square "%$off" gain -14 lowpass 2600 fade t 0.004 0 "$(mul "$d" 0.35)" ;;
    bass) gen "$f" synth "${n}s" triangle "%$off" gain -3 lowpass 500 fade t 0.006 0 "$(mul "$d" 0.5)" ;;
    rest) gen "$f" trim 0 "${n}s" ;;
    *) die "unknown voice '$voice'" ;;
  esac
  echo "$f"
}

# A sustained chord of N samples: chord_file VOICE CHORD N -> path (cached).
chord_file() {
  local voice=$1 chord=$2 n=$3 f="$work/c_${1}_${2}_${3}.wav" a b c d wave lp
  [ -f "$f" ] && { echo "$f"; return; }
  read -r a b c <<<"$(chord_notes "$chord")"
  d=$(secs "$n")
  case "$voice" in
    sine) wave=sine; lp=3000 ;;
    triangle) wave=triangle; lp=1800 ;;
    saw) wave=sawtooth; lp=900 ;;
    *) die "unknown pad voice '$voice'" ;;
  esac
  sx -r "$rate" -c 4 -n -b 16 "$f" synth "${n}s" "$wave" "%$a" "$wave" "%$b" "$wave" "%$c" "$wave" "%$((a + 12))" \
    remix - gain -9 lowpass "$lp" fade q "$(mul "$d" 0.3)" 0 "$(mul "$d" 0.3)"
  echo "$f"
}

# One drum hit of exactly N samples: drum_file KIND N -> path (cached). A hit decays within
# its own length and is padded with silence to N.
drum_file() {
  local kind=$1 n=$2 f="$work/d_${1}_${2}.wav" h
  [ -f "$f" ] && { echo "$f"; return; }
  case "$kind" in
    k) h=7056 ;;
    s) h=5292 ;;
    h) h=1764 ;;
    .) h=0 ;;
    *) die "unknown drum '$kind'" ;;
  esac
  [ "$h" -le "$n" ] || h=$n
  case "$kind" in
    k) gen "$f" synth "${h}s" sine 150/40 fade t 0.002 0 "$(secs "$h")" gain -2 pad 0 "$((n - h))s" ;;
    s) gen "$f" synth "${h}s" whitenoise gain -6 highpass 1200 fade t 0.002 0 "$(secs "$h")" gain -10 pad 0 "$((n - h))s" ;;
    h) gen "$f" synth "${h}s" whitenoise gain -6 highpass 6000 fade t 0.001 0 "$(secs "$h")" gain -16 pad 0 "$((n - h))s" ;;
    .) gen "$f" trim 0 "${n}s" ;;
  esac
  echo "$f"
}

# Joins the wav files listed in the named array into OUT.
join_files() { local -n list=$1; sx "${list[@]}" "$2"; }

# Folds everything past N samples of IN back onto its start, so a loop's tail (reverb,
# release) rings on into the next pass without a seam.
fold_tail() {
  local in=$1 n=$2 o=$3
  sx "$in" "$work/head.wav" trim 0 "${n}s"
  if [ "$(samples "$in")" -gt "$n" ]; then
    sx "$in" "$work/tail.wav" trim "${n}s"
    sx -m -v 1 "$work/head.wav" -v 1 "$work/tail.wav" "$o"
  else
    mv "$work/head.wav" "$o"
  fi
}

# Makes IN (L+X seconds long) an L-second seamless loop by crossfading its last X seconds
# into its first X seconds.
crossfade_loop() {
  local in=$1 l=$2 x=$3 o=$4 body
  body=$(awk -v l="$l" -v x="$x" 'BEGIN { printf "%.6f", l - x }')
  sx "$in" "$work/xbody.wav" trim "$x" "$body"
  sx "$in" "$work/xout.wav" trim "$l" "$x" fade q 0 "$x" "$x"
  sx "$in" "$work/xin.wav" trim 0 "$x" fade q "$x"
  sx -m -v 1 "$work/xout.wav" -v 1 "$work/xin.wav" "$work/xseam.wav"
  sx "$work/xbody.wav" "$work/xseam.wav" "$o"
}

render_music() {
  local name=$1 bpm=$2 chords=$3 melody=$4 lead=$5 padVoice=$6 bassBar=$7 drumBar=$8
  local eighth=$((rate * 60 / (bpm * 2))) bars=0 total tok note len i ch
  local -a chordList melList=() padList=() bassList=() drumList=()
  read -r -a chordList <<<"$chords"
  bars=${#chordList[@]}
  total=$((eighth * 8 * bars))
  [ ${#bassBar} -eq 8 ] || die "$name: bass bar must have 8 steps"
  [ -z "$drumBar" ] || [ ${#drumBar} -eq 8 ] || die "$name: drum bar must have 8 steps"

  local count=0
  for tok in $melody; do
    note=${tok%%:*}; len=${tok##*:}
    [[ "$len" =~ ^[0-9]+$ ]] || die "$name: bad melody token '$tok'"
    count=$((count + len))
    if [ "$note" = "-" ]; then
      melList+=("$(note_file rest 0 $((len * eighth)))")
    else
      melList+=("$(note_file "$lead" "$(note_offset "$note")" $((len * eighth)))")
    fi
  done
  [ "$count" -eq $((bars * 8)) ] || die "$name: melody is $count eighths, the $bars bars need $((bars * 8))"

  for ch in "${chordList[@]}"; do
    local a b c
    padList+=("$(chord_file "$padVoice" "$ch" $((eighth * 8)))")
    read -r a b c <<<"$(chord_notes "$ch")"
    for ((i = 0; i < 8; i++)); do
      case "${bassBar:i:1}" in
        x) bassList+=("$(note_file bass $((a - 12)) "$eighth")") ;;
        o) bassList+=("$(note_file bass $((c - 24)) "$eighth")") ;;
        .) bassList+=("$(note_file rest 0 "$eighth")") ;;
        *) die "$name: bad bass step '${bassBar:i:1}'" ;;
      esac
      if [ -n "$drumBar" ]; then drumList+=("$(drum_file "${drumBar:i:1}" "$eighth")"); fi
    done
  done

  join_files melList "$work/mel.wav"
  join_files padList "$work/pad.wav"
  join_files bassList "$work/bass.wav"
  local -a mixArgs=(-m -v 0.55 "$work/mel.wav" -v 0.5 "$work/pad.wav" -v 0.5 "$work/bass.wav")
  if [ -n "$drumBar" ]; then
    join_files drumList "$work/drums.wav"
    mixArgs+=(-v 0.5 "$work/drums.wav")
  fi
  sx "${mixArgs[@]}" "$work/mix.wav" gain -4 pad 0 3 reverb 35 50 70 gain -n -3
  fold_tail "$work/mix.wav" "$total" "$work/music.wav"
  sx "$work/music.wav" "$work/final.wav" gain -n -3
  encode "$work/final.wav" "$name" "$music_kbps"
}

# Effect recipes: recipe_NAME OUT.wav ARGS...
recipe_tick() {
  local o=$1 d=$2 f=$3
  gen "$work/t1.wav" synth "$d" whitenoise gain -6 highpass 1500 lowpass 5000 fade t 0.001 "$d" "$(mul "$d" 0.95)" fade t 0 "$d" "$d"
  gen "$work/t2.wav" synth "$d" sine "$f" fade t 0.001 "$d" "$(mul "$d" 0.9)" fade t 0 "$d" "$d"
  sx -m -v 0.6 "$work/t1.wav" -v 0.3 "$work/t2.wav" "$o" lowpass 6000 gain -n -8
}
recipe_click() {
  local o=$1 d=$2 f=$3
  gen "$work/c1.wav" synth "$d" sine "$f" fade t 0.001 "$d" "$(mul "$d" 0.95)" fade t 0 "$d" "$d"
  gen "$work/c2.wav" synth 0.012 whitenoise gain -6 highpass 2000 fade t 0.0005 0.012 0.011
  sx -m -v 0.7 "$work/c1.wav" -v 0.4 "$work/c2.wav" "$o" gain -n -4
}
recipe_page() {
  local o=$1 d=$2
  gen "$o" synth "$d" pinknoise gain -6 band 2600 2200 tremolo 23 45 fade h "$(mul "$d" 0.35)" "$d" "$(mul "$d" 0.6)" gain -n -5
}
recipe_rain() {
  local o=$1 l=$2 x=1.5 full
  full=$(awk -v l="$l" -v x="$x" 'BEGIN { print l + x }')
  gen "$work/r1.wav" synth "$full" pinknoise gain -6 highpass 400 lowpass 7000
  gen "$work/r2.wav" synth "$full" whitenoise gain -6 highpass 3500 tremolo 11 60
  gen "$work/r3.wav" synth "$full" brownnoise gain -6 lowpass 250
  sx -m -v 0.6 "$work/r1.wav" -v 0.25 "$work/r2.wav" -v 0.4 "$work/r3.wav" "$work/rain.wav" gain -n -6
  crossfade_loop "$work/rain.wav" "$l" "$x" "$o"
}
recipe_wind() {
  local o=$1 l=$2 x=2 full
  full=$(awk -v l="$l" -v x="$x" 'BEGIN { print l + x }')
  gen "$work/w1.wav" synth "$full" brownnoise gain -6 band 450 300 tremolo 0.2 60
  gen "$work/w2.wav" synth "$full" pinknoise gain -6 band 1100 150 tremolo 0.35 80
  sx -m -v 0.7 "$work/w1.wav" -v 0.35 "$work/w2.wav" "$work/wind.wav" gain -n -6
  crossfade_loop "$work/wind.wav" "$l" "$x" "$o"
}
recipe_knock() {
  local o=$1 count=$2 gap=$3
  gen "$work/k1.wav" synth 0.12 sine 120/70 fade t 0.002 0.12 0.11 fade t 0 0.12 0.12
  gen "$work/k2.wav" synth 0.05 brownnoise gain -6 lowpass 900 fade t 0.001 0.05 0.048
  sx -m -v 0.8 "$work/k1.wav" -v 0.6 "$work/k2.wav" "$work/knock.wav" pad 0 "$(awk -v g="$gap" 'BEGIN { print g - 0.12 }')"
  sx "$work/knock.wav" "$o" repeat $((count - 1)) reverb 20 50 30 gain -n -3
}
recipe_chime() {
  local o=$1 d=$2 f=$3 parts=() i r v dd
  local ratios=(1 2.76 5.40 8.93) levels=(0.45 0.25 0.15 0.08) lengths=(1 0.6 0.35 0.2)
  for i in 0 1 2 3; do
    r=${ratios[i]}; v=${levels[i]}; dd=$(mul "$d" "${lengths[i]}")
    gen "$work/b$i.wav" synth "$dd" sine "$(mul "$f" "$r")" fade t 0.002 "$dd" "$dd" fade t 0 "$dd" "$dd" fade t 0 "$dd" "$dd"
    parts+=(-v "$v" "$work/b$i.wav")
  done
  sx -m "${parts[@]}" "$o" gain -6 reverb 40 40 80 gain -n -4
}
# A token slipping back from where it was dropped: a soft falling note on a muffled bump.
recipe_slip() {
  local o=$1 d=$2 f=$3
  gen "$work/l1.wav" synth "$d" sine "$f/$(mul "$f" 0.5)" fade q 0.004 "$d" "$(mul "$d" 0.8)"
  gen "$work/l2.wav" synth 0.06 brownnoise gain -6 lowpass 500 fade t 0.002 0.06 0.055
  sx -m -v 0.5 "$work/l1.wav" -v 0.35 "$work/l2.wav" "$o" reverb 15 50 20 gain -n -4
}
recipe_whoosh() {
  local o=$1 d=$2
  gen "$work/s1.wav" synth "$d" whitenoise gain -6 band 1800 1400 gain -n -3
  gen "$work/s2.wav" synth "$d" sine 1500/420 gain -3
  sx -m -v 0.75 "$work/s1.wav" -v 0.12 "$work/s2.wav" "$o" \
    fade q "$(mul "$d" 0.55)" "$d" "$(mul "$d" 0.45)" phaser 0.8 0.74 2 0.4 2 -t gain -n -3
}
recipe_boom() {
  local o=$1 d=$2
  gen "$work/e1.wav" synth "$d" brownnoise gain -6 lowpass 700 overdrive 12 fade t 0.004 "$d" "$d" fade t 0 "$d" "$d" fade t 0 "$d" "$d"
  gen "$work/e2.wav" synth 0.1 whitenoise gain -6 lowpass 3000 fade t 0.001 0.1 0.1
  gen "$work/e3.wav" synth "$(mul "$d" 0.5)" sine 90/30 fade t 0.003 "$(mul "$d" 0.5)" "$(mul "$d" 0.5)"
  sx -m -v 0.7 "$work/e1.wav" -v 0.4 "$work/e2.wav" -v 0.6 "$work/e3.wav" "$o" reverb 50 50 90 gain -n -1
}
recipe_voice() {
  local o=$1 wave=$2; shift 2
  local parts=() i=0 f
  for f in "$@"; do
    gen "$work/v$i.wav" synth 0.09 "$wave" "$f/$(mul "$f" 1.12)" gain -8 lowpass 1800 fade q 0.01 0.09 0.04 pad 0 0.03
    parts+=("$work/v$i.wav")
    i=$((i + 1))
  done
  sx "${parts[@]}" "$o" gain -4 reverb 15 50 20 gain -n -3
}

# Encodes WAV to the named mp3 below the sounds folder and reports it.
encode() {
  local wav=$1 name=$2 kbps=$3 dest="$out_dir/$2"
  mkdir -p "$(dirname "$dest")"
  lame --quiet -m m -b "$kbps" --resample 44.1 "$wav" "$dest" || die "lame could not encode $name"
  log "wrote Sounds/$name ($(soxi -D "$dest" | awk '{ printf "%.2f", $1 }') s, $(( ($(stat -c %s "$dest") + 1023) / 1024 )) KB)"
}

main() {
  ensure_packages
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  local row name recipe args
  for row in "${effects[@]}"; do
    IFS='|' read -r name recipe args <<<"$row"
    declare -F "recipe_$recipe" >/dev/null || die "$name: unknown recipe '$recipe'"
    # shellcheck disable=SC2086  # the arguments are words by design
    "recipe_$recipe" "$work/effect.wav" $args
    encode "$work/effect.wav" "$name" "$effect_kbps"
  done
  for row in "${music[@]}"; do
    local bpm chords melody lead padVoice bassBar drumBar
    IFS='|' read -r name bpm chords melody lead padVoice bassBar drumBar <<<"$row"
    render_music "$name" "$bpm" "$chords" "$melody" "$lead" "$padVoice" "$bassBar" "$drumBar"
  done
  log "done: $(du -sh "$out_dir" | cut -f1) in $out_dir"
}

main "$@"
