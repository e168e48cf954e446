// A short kill storm (tests/web/kill-storm.mjs runs a longer one).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { killStorm } from './kill-storm.mjs';

test('killing the whole browser after purchases damages no store and loses no reported save', async () => {
  const lines = [];
  const figures = await killStorm({ rounds: 4, log: (line) => lines.push(line) });
  assert.ok(figures.purchasesSaved > 0, `no purchase was reported saved:\n${lines.join('\n')}`);
  assert.equal(figures.damagedStores, 0, lines.join('\n'));
  assert.equal(figures.behind, 0, lines.join('\n'));
  assert.ok(figures.progressAtEnd > 0);
});
