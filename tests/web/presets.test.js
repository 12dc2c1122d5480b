'use strict';
// The preset selector against the message protocol: choosing a preset is an
// ordinary edit of each control that changes, one gesture each; the name
// shows, a later knob move marks it modified, and values from the host that
// are a preset show that preset's name.
const { describe, it, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { launch_browser, open_editor, take_until } = require('./editor_page');
const { value_message, parse_edit } = require('../support/web/fake_plugin');

let browser;
let editor;
before(async () => { browser = await launch_browser(); });
after(async () => { await browser.close(); });
afterEach(async () => {
  if (!editor) return;
  assert.deepEqual(editor.errors, [], 'the page reported errors');
  await editor.page.close();
  editor = null;
});

const selector = () => editor.page.getByRole('combobox', { name: 'Preset' });
const shown = () => selector().evaluate((select) => select.options[select.selectedIndex].textContent);
const marked_modified = () => editor.page.locator('#preset').evaluate((box) => box.classList.contains('is-modified'));
const edits = (messages) => messages.filter((m) => /^[bse] /.test(m)).map((m) => {
  const e = parse_edit(m);
  return [e.tag, e.index, e.value];
});

async function settle() {
  await editor.plugin.delivery;
  await editor.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

describe('the preset selector', () => {
  it('offers every preset and sends one gesture per control that changes', async () => {
    // Drive and Tone already stand where Crunch puts them, and so does Mix.
    editor = await open_editor(browser, { plugin: { values: [60, 55, 50, 100, 100, 1] } });
    const names = await selector().evaluate((select) =>
      Array.from(select.options).filter((o) => !o.hidden).map((o) => o.textContent));
    assert.deepEqual(names, ['Clean Boost', 'Edge', 'Crunch', 'Warm Drive', 'Parallel Grit', 'Bright Lead',
      'Full Drive', 'Quiet Edge', 'Quiet Crunch', 'Quiet Full Drive']);
    assert.equal(await shown(), 'Custom');

    await selector().selectOption({ label: 'Crunch' });
    const sent = edits(await take_until(editor, (m) => m.startsWith('e 4 '), 'the Volume gesture'));
    assert.deepEqual(sent, [['b', 2, 40], ['e', 2, 40], ['b', 4, 93], ['e', 4, 93]]);
    assert.equal(await shown(), 'Crunch');
    assert.equal(await marked_modified(), false);
    // Bypass is the player's: the preset leaves it as it was.
    assert.deepEqual(editor.plugin.values, [60, 55, 40, 100, 93, 1]);
  });

  it('marks the preset modified once a knob moves, and choosing it again moves that knob back', async () => {
    editor = await open_editor(browser);
    await selector().selectOption({ label: 'Full Drive' });
    await take_until(editor, (m) => m.startsWith('e 4 '), 'the preset');
    assert.equal(await shown(), 'Full Drive');

    await editor.page.getByRole('slider', { name: 'Heat', exact: true }).press('ArrowUp');
    assert.deepEqual(edits(await take_until(editor, (m) => m.startsWith('e 2 '), 'the key step')),
      [['b', 2, 21], ['e', 2, 21]]);
    assert.equal(await shown(), 'Full Drive (modified)');
    assert.equal(await marked_modified(), true);

    await selector().selectOption({ label: 'Full Drive' });
    assert.deepEqual(edits(await take_until(editor, (m) => m.startsWith('e 2 '), 'the way back')),
      [['b', 2, 20], ['e', 2, 20]]);
    assert.equal(await shown(), 'Full Drive');
    assert.equal(await marked_modified(), false);
  });

  it('names the preset the host\'s values are, and sends nothing for them', async () => {
    editor = await open_editor(browser);
    const quiet_edge = [0, 50, 50, 100, 197];
    for (const [index, value] of quiet_edge.entries()) {
      assert.equal(await shown(), 'Custom');
      await editor.plugin.deliver(value_message(index, value));
    }
    await settle();
    assert.equal(await shown(), 'Quiet Edge');
    // Away from it by the host's hand: no preset was chosen here, so the
    // last one the values were is the one marked modified.
    await editor.plugin.deliver(value_message(4, 150));
    await settle();
    assert.equal(await shown(), 'Quiet Edge (modified)');
    assert.deepEqual(edits(editor.plugin.take()), []);
  });

  it('is reached and used by keyboard, and describes the preset it shows', async () => {
    editor = await open_editor(browser);
    // In the tab order just before the knobs.
    await editor.page.getByRole('slider', { name: 'Drive', exact: true }).focus();
    await editor.page.keyboard.press('Shift+Tab');
    assert.equal(await selector().evaluate((select) => document.activeElement === select), true);
    await editor.page.keyboard.press('ArrowDown');
    await take_until(editor, (m) => m.startsWith('e 4 '), 'the first preset');
    assert.equal(await shown(), 'Clean Boost');
    assert.deepEqual(editor.plugin.values.slice(0, 5), [0, 60, 30, 15, 69]);
    assert.equal(await selector().getAttribute('title'),
      'About 5 dB louder, nearly all dry signal with a trace of edge: pushes what comes after it.');
  });
});
