// The page's parameter table, Volume law and factory presets against the
// engine's, as page_table_dump writes them.
// usage: node page_table_check.js DUMP.json
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const engine = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const context = { window: {}, Math };
for (const file of ['param_table.js', 'presets.js']) {
  vm.runInNewContext(fs.readFileSync(path.join(__dirname, '../../web', file), 'utf8'), context);
}
const vo = context.window.vo;

const faults = [];
if (vo.PARAM_VOLUME !== engine.volume_index) faults.push('PARAM_VOLUME is ' + vo.PARAM_VOLUME);
if (vo.PARAM_BYPASS !== engine.bypass_index) faults.push('PARAM_BYPASS is ' + vo.PARAM_BYPASS);
if (vo.param_table.length !== engine.params.length) faults.push('the page has ' + vo.param_table.length + ' parameters');
engine.params.forEach((p, i) => {
  const page = vo.param_table[i] || {};
  const seen = { name: page.name, min: page.min, max: page.max, def: page.def, toggled: !!page.toggled };
  for (const key of Object.keys(seen)) {
    if (seen[key] !== p[key]) faults.push('parameter ' + i + ' ' + key + ': page ' + seen[key] + ', engine ' + p[key]);
  }
});
// The engine runs the law through its own power-of-two approximation; the
// page shows tenths of a dB, and its law may stray from the engine's by no
// more than a hundredth.
for (const [x, db] of engine.volume_gain_db) {
  const page = vo.volume_gain_db(x);
  const same = db === null ? page === -Infinity : Math.abs(page - db) <= 0.01;
  if (!same) faults.push('Volume ' + x + ': page ' + page + ' dB, engine ' + db + ' dB');
}
// Preset values are compared as the 32-bit floats both sides hold.
if (vo.PRESET_CONTROLS !== engine.bypass_index) faults.push('PRESET_CONTROLS is ' + vo.PRESET_CONTROLS);
if (vo.presets.length !== engine.presets.length) faults.push('the page has ' + vo.presets.length + ' presets');
engine.presets.forEach((p, i) => {
  const page = vo.presets[i] || { values: [] };
  for (const key of ['id', 'name', 'description']) {
    if (page[key] !== p[key]) faults.push('preset ' + i + ' ' + key + ': page ' + page[key] + ', engine ' + p[key]);
  }
  const same = page.values.length === p.values.length &&
    p.values.every((x, k) => Math.fround(page.values[k]) === Math.fround(x));
  if (!same) faults.push('preset ' + p.name + ' values: page ' + page.values + ', engine ' + p.values);
});
if (faults.length) {
  console.error('page_table_check: the page differs from the engine:\n  ' + faults.slice(0, 20).join('\n  '));
  process.exit(1);
}
console.log('page_table_check: ' + engine.params.length + ' parameters, ' + engine.volume_gain_db.length +
  ' Volume settings and ' + engine.presets.length + ' presets agree');
