// node replace_topics.mjs BASE TOPICS OUTPUT
//
// Writes the help source BASE with each topic that the source TOPICS holds
// (by its number) replaced by TOPICS's. A topic runs from its "topic" line
// to the next one; what stands in TOPICS before its first topic is left out.
import { readFileSync, writeFileSync } from 'node:fs';

const [base, topics, output] = process.argv.slice(2);
if (!output) {
  console.error('Usage: node replace_topics.mjs BASE TOPICS OUTPUT');
  process.exit(2);
}

// The text before the first topic, and each topic's lines by number.
function read(file) {
  const parts = { head: [], topics: new Map(), order: [] };
  let current = parts.head;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const start = /^topic (\d+) /.exec(line);
    if (start) {
      current = [];
      parts.topics.set(start[1], current);
      parts.order.push(start[1]);
    }
    current.push(line);
  }
  return parts;
}

const old = read(base), replacing = read(topics);
for (const number of replacing.order) {
  if (!old.topics.has(number)) {
    console.error(`replace_topics: ${base} has no topic ${number}`);
    process.exit(1);
  }
}
const lines = [...old.head];
for (const number of old.order) lines.push(...(replacing.topics.get(number) ?? old.topics.get(number)));
writeFileSync(output, lines.join('\n'));
