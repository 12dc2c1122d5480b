'use strict';
// The keyboard shared with the host: which keys the page keeps for the
// control that has focus and which it reports with "k" for the host, and
// that a fast run of arrow presses loses no step to the host's late echoes.
const { describe, it, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { launch_browser, open_editor, take_until, wait_for } = require('./editor_page');
const { parse_edit, float_bits } = require('../support/web/fake_plugin');

let browser;
let editor;
before(async () => { browser = await launch_browser(); });
after(async () => { await browser.close(); });
afterEach(async () => {
  if (!editor) return;
  assert.deepEqual(editor.errors, [], 'the page reported errors');
  await editor.page.close();
  editor = null;
  seen = 0;
});

const drive = () => editor.page.getByRole('slider', { name: 'Drive', exact: true });
const entry = () => editor.page.locator('.readout-entry');

// Everything the page has posted since the last call, keys among it: a
// marker posted from the page arrives after all that was posted before it.
let seen = 0;
async function posted_so_far() {
  await editor.page.evaluate(() => window.vo.post('marker'));
  const posted = editor.plugin.posted;
  await wait_for(() => posted.indexOf('marker', seen) >= 0, 'the marker');
  const end = posted.indexOf('marker', seen);
  const fresh = posted.slice(seen, end);
  seen = end + 1;
  return fresh.filter((m) => !m.startsWith('m '));
}

// Puts the keyboard where a case wants it, with an empty message log.
const FOCUS = {
  // Leaving a value field puts the focus back on its knob: that goes too.
  nothing: async () => {
    await editor.page.evaluate(() => {
      for (let i = 0; i < 3 && document.activeElement !== document.body; i++) document.activeElement.blur();
    });
  },
  knob: async () => { await drive().focus(); },
  field: async () => {
    await drive().focus();
    await editor.page.keyboard.press('Enter');
    await entry().waitFor();
  },
  footswitch: async () => { await editor.page.getByRole('switch', { name: 'Bypass' }).focus(); },
  preset: async () => { await editor.page.getByLabel('Preset').focus(); },
};

async function focus_on(where) {
  // An open value field is closed first, as leaving it closes it.
  await FOCUS.nothing();
  await FOCUS[where]();
  await posted_so_far();
}

const k = (phase, key_code, modifiers, code) => `k ${phase} ${key_code} ${modifiers} ${code}`;
const press_and_release = (key_code, code) => [k('d', key_code, 0, code), k('u', key_code, 0, code)];
const with_modifier = (modifier_code, modifier_key_code, bit, key_code, code) => [
  k('d', modifier_key_code, bit, modifier_code), k('d', key_code, bit, code),
  k('u', key_code, bit, code), k('u', modifier_key_code, 0, modifier_code),
];

describe('keys', () => {
  it('the focused control keeps the keys it acts on and every other key is reported', async () => {
    editor = await open_editor(browser);
    const everywhere = ['nothing', 'knob', 'field', 'footswitch', 'preset'];
    const cases = [
      // key as typed, where the page keeps it, what it reports elsewhere
      ['Space', ['field', 'footswitch', 'preset'], press_and_release('20', 'Space')],
      ['Enter', ['knob', 'field', 'footswitch', 'preset'], press_and_release('d', 'Enter')],
      ['ArrowUp', ['knob', 'field', 'preset'], press_and_release('26', 'ArrowUp')],
      ['ArrowLeft', ['knob', 'field', 'preset'], press_and_release('25', 'ArrowLeft')],
      ['PageDown', ['knob', 'preset'], press_and_release('22', 'PageDown')],
      ['Home', ['knob', 'field', 'preset'], press_and_release('24', 'Home')],
      ['Delete', ['knob', 'field'], press_and_release('2e', 'Delete')],
      ['Backspace', ['knob', 'field'], press_and_release('8', 'Backspace')],
      ['Digit5', ['field'], press_and_release('35', 'Digit5')],
      ['Period', ['field'], press_and_release('be', 'Period')],
      ['KeyS', ['field'], press_and_release('53', 'KeyS')],
      ['Escape', ['field'], press_and_release('1b', 'Escape')],
      ['F5', [], press_and_release('74', 'F5')],
      ['Tab', everywhere, []],
      ['Control+KeyS', [], with_modifier('ControlLeft', '11', 2, '53', 'KeyS')],
      ['Control+KeyQ', [], with_modifier('ControlLeft', '11', 2, '51', 'KeyQ')],
      ['Control+Digit5', [], with_modifier('ControlLeft', '11', 2, '35', 'Digit5')],
      ['Alt+ArrowUp', [], with_modifier('AltLeft', '12', 4, '26', 'ArrowUp')],
      ['Meta+KeyS', [], with_modifier('MetaLeft', '5b', 8, '53', 'KeyS')],
    ];
    for (const [key, kept_on, reported] of cases) {
      for (const where of everywhere) {
        await focus_on(where);
        const field_before = where === 'field' ? await entry().inputValue() : null;
        await editor.page.keyboard.press(key);
        const posted = await posted_so_far();
        const keys = posted.filter((m) => m.startsWith('k '));
        const what = `${key} with ${where} focused`;
        if (kept_on.includes(where)) {
          assert.deepEqual(keys, [], `${what}: kept, yet reported`);
          continue;
        }
        assert.deepEqual(keys, reported, what);
        // The page does nothing else with a key it reports.
        assert.deepEqual(posted.filter((m) => !m.startsWith('k ')), [], `${what}: the page acted on it`);
        if (field_before !== null) assert.equal(await entry().inputValue(), field_before, `${what}: typed`);
      }
    }
  });

  it('the value field takes typed characters, Shift reaching the host on its own', async () => {
    editor = await open_editor(browser);
    await focus_on('field');
    await entry().fill('');
    await editor.page.keyboard.type('-6,5 %');
    assert.equal(await entry().inputValue(), '-6,5 %');
    assert.deepEqual((await posted_so_far()).filter((m) => !m.startsWith('k ')), []);
    await entry().fill('');
    await editor.page.keyboard.press('Shift+KeyA');
    assert.equal(await entry().inputValue(), 'A');
    assert.deepEqual(await posted_so_far(), [k('d', '10', 1, 'ShiftLeft'), k('u', '10', 0, 'ShiftLeft')]);
  });

  it('held keys are reported as repeats, and released when the page loses the keyboard', async () => {
    editor = await open_editor(browser);
    await focus_on('nothing');
    await editor.page.keyboard.down('Control');
    await editor.page.keyboard.down('Control');
    assert.deepEqual(await posted_so_far(), [k('d', '11', 2, 'ControlLeft'), k('d', '11', 12, 'ControlLeft')]);
    await editor.page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.deepEqual(await posted_so_far(), [k('u', '11', 0, 'ControlLeft')]);
    // Its real release later is no second one.
    await editor.page.keyboard.up('Control');
    assert.deepEqual(await posted_so_far(), []);
  });

  it('20 arrow presses 10 ms apart move the knob 20 steps, whatever the host echoes late', async () => {
    // A host that echoes each value 35 ms later, as one redrawing its
    // controls at about 30 frames a second.
    editor = await open_editor(browser, { plugin: { echo: true, echo_delay_ms: 35 } });
    await drive().focus();
    await posted_so_far();
    for (let i = 0; i < 20; i++) {
      await editor.page.keyboard.press('ArrowUp');
      await editor.page.waitForTimeout(10);
    }
    const last = 'e 0 ' + float_bits(70);
    const sent = (await take_until(editor, (m) => m === last, 'the end of the run at 70'))
      .filter((m) => /^[bse] /.test(m)).map(parse_edit);
    // One step a press. The steps make one gesture; a machine that stalls a
    // press past the pause that ends a run makes several, each whole.
    assert.deepEqual(sent.filter((edit) => edit.tag !== 'e').map((edit) => edit.value),
      Array.from({ length: 20 }, (_, i) => 51 + i));
    sent.forEach((edit, i) => {
      const opens = i === 0 || sent[i - 1].tag === 'e';
      assert.equal(edit.tag === 'b', opens, `message ${i} is ${edit.tag}`);
      if (edit.tag === 'e') assert.equal(edit.value, sent[i - 1].value, 'e carries the last value');
    });
    assert.equal(editor.plugin.values[0], 70);
    assert.equal(Number(await drive().getAttribute('aria-valuenow')), 70);
    // Once the run has ended, and the echo of its end has come, the host's
    // values show again.
    await new Promise((resolve) => setTimeout(resolve, 35));
    await editor.plugin.delivery;
    await editor.plugin.deliver('s 00000000 ' + float_bits(30));
    assert.equal(Number(await drive().getAttribute('aria-valuenow')), 30);
  });
});
