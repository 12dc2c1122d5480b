// The page's parameter table and Volume law against the engine's, as
// page_table_dump writes them.  usage: node page_table_check.js DUMP.json
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const engine = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const context = { window: {}, Math };
vm.runInNewContext(fs.readFileSync(path.join(__dirname, '../../web/param_table.js'), 'utf8'), context);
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
if (faults.length) {
  console.error('page_table_check: web/param_table.js differs from the engine:\n  ' + faults.slice(0, 20).join('\n  '));
  process.exit(1);
}
console.log('page_table_check: ' + engine.params.length + ' parameters and ' + engine.volume_gain_db.length +
  ' Volume settings agree');
