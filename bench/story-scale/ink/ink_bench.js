// The peer side of the story-scale benchmark: the same story (story-gen's story.ink) compiled by
// inkjs's compiler and played by its runtime with the same choice policy as the game's player.
//   node ink_bench.js --project DIR --measure compile [--repeat R]   story.ink → story.json
//   node ink_bench.js --project DIR --measure play --items N [--repeat R]
// Prints one JSON object; times are medians in milliseconds, memory in MB (VmRSS, VmHWM).
'use strict';
const fs = require('fs');
const path = require('path');
const { Compiler, Story } = require('inkjs/full');

function args() {
  const out = { repeat: 3 };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, '')] = argv[i + 1];
  out.repeat = Number(out.repeat);
  out.items = Number(out.items || 0);
  return out;
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : 0;
}

function statusMb(key) {
  const line = fs.readFileSync('/proc/self/status', 'utf8').split('\n').find((l) => l.startsWith(key + ':'));
  return line ? Number(line.split(/\s+/)[1]) / 1024 : 0;
}

function memory() {
  return { rss_mb: statusMb('VmRSS'), peak_mb: statusMb('VmHWM') };
}

function timed(repeat, run) {
  const ms = [];
  let last;
  for (let r = 0; r < repeat; ++r) {
    const start = process.hrtime.bigint();
    last = run();
    ms.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return { ms, last };
}

/// The choice the game's player takes at the k-th option: the (k mod offered)-th offered one.
function choicePolicy(k, offered) {
  return offered > 0 ? k % offered : 0;
}

function compile(o) {
  const source = fs.readFileSync(path.join(o.project, 'story.ink'), 'utf8');
  const { ms, last } = timed(o.repeat, () => new Compiler(source).Compile().ToJson());
  fs.writeFileSync(path.join(o.project, 'story.json'), last);
  return { measure: 'compile', compile_ms: median(ms), runs_ms: ms, json_bytes: Buffer.byteLength(last), compiled: memory() };
}

function play(o) {
  const file = path.join(o.project, 'story.json');
  let text;
  const read = timed(1, () => {
    text = fs.readFileSync(file, 'utf8');
  });
  let story;
  const load = timed(o.repeat, () => {
    story = null;
    story = new Story(text);
  });
  text = null;
  const loaded = memory();

  let lines = 0;
  let choices = 0;
  let offeredTotal = 0;
  const start = process.hrtime.bigint();
  for (;;) {
    while (story.canContinue) {
      story.Continue();
      ++lines;
    }
    const offered = story.currentChoices.length;
    if (offered === 0) break;
    offeredTotal += offered;
    story.ChooseChoiceIndex(choicePolicy(choices, offered));
    ++choices;
  }
  const steppingMs = Number(process.hrtime.bigint() - start) / 1e6;
  const save = timed(o.repeat, () => story.state.ToJson());
  const state = save.last;
  const restore = timed(o.repeat, () => story.state.LoadJson(state));
  return {
    measure: 'play',
    load_ms: median(load.ms),
    load_runs_ms: load.ms,
    file_read_ms: read.ms[0],
    loaded,
    lines,
    choices,
    offered_total: offeredTotal,
    stepping_ms: steppingMs,
    items_per_s: o.items > 0 ? o.items / (steppingMs / 1000) : 0,
    save_ms: median(save.ms),
    save_bytes: Buffer.byteLength(state),
    restore_ms: median(restore.ms),
    played: memory(),
  };
}

const o = args();
const result = o.measure === 'compile' ? compile(o) : o.measure === 'play' ? play(o) : null;
if (!result) {
  process.stderr.write('ink_bench: --measure compile or play\n');
  process.exit(1);
}
process.stdout.write(JSON.stringify(result) + '\n');
