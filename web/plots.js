// The two plots of a file, drawn as SVG from the values as read (the CSV
// file's): the spans of the series, and their values. A missing value is a
// gap in both.

// The CSV file: 'year,ID,...' then one row per year, an empty cell for a
// missing value; an identifier may be quoted, with a quote inside doubled.
export function readCsv(text) {
  const rows = text.split(/\r?\n/);
  const header = splitCsvLine(rows[0] || '');
  const ids = header.slice(1);
  const years = [];
  const columns = ids.map(() => []);
  for (const row of rows.slice(1)) {
    if (row === '') {
      continue;
    }
    const cells = row.split(',');
    years.push(Number(cells[0]));
    ids.forEach((_, k) => {
      const cell = cells[k + 1];
      columns[k].push(cell === undefined || cell === '' ? NaN : Number(cell));
    });
  }
  return {years, series: ids.map((id, k) => ({id, values: columns[k]}))};
}

function splitCsvLine(line) {
  const cells = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (quoted) {
      if (c === '"' && line[i + 1] === '"') {
        cell += '"';
        ++i;
      } else if (c === '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      cells.push(cell);
      cell = '';
    } else {
      cell += c;
    }
  }
  cells.push(cell);
  return cells;
}

// The least and greatest of many numbers (a spread would overflow the stack).
function lowest(values, start) {
  return values.reduce((a, b) => (b < a ? b : a), start);
}

function highest(values, start) {
  return values.reduce((a, b) => (b > a ? b : a), start);
}

export function escapeXml(text) {
  return String(text).replace(/[&<>"']/g,
    (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'})[c]);
}

// Year ticks about every 60 pixels, on round years.
function yearTicks(first, last, width) {
  const span = Math.max(1, last - first);
  const wanted = Math.max(1, Math.floor(width / 60));
  const step = [1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000]
    .find((s) => span / s <= wanted) || 5000;
  const ticks = [];
  for (let y = Math.ceil(first / step) * step; y <= last; y += step) {
    ticks.push(y);
  }
  return ticks;
}

const LEFT = 90;  // room for the identifiers
const RIGHT = 16;
const AXIS = 28;

function yearAxis(first, last, width, x, top, bottom) {
  let svg = '';
  for (const year of yearTicks(first, last, width - LEFT - RIGHT)) {
    const at = x(year).toFixed(1);
    svg += `<line class="grid" x1="${at}" x2="${at}" y1="${top}" y2="${bottom}"/>`;
    svg += `<text class="tick" x="${at}" y="${bottom + 16}" text-anchor="middle">${year}</text>`;
  }
  return svg;
}

function frame(width, height, label, body) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" ` +
    `viewBox="0 0 ${width} ${height}" role="img" aria-label="${escapeXml(label)}">` +
    `<title>${escapeXml(label)}</title>${body}</svg>`;
}

// The runs of years that hold a value, as [first index, last index].
function runsOf(values) {
  const runs = [];
  let start = -1;
  values.forEach((v, i) => {
    if (!Number.isNaN(v) && start < 0) {
      start = i;
    }
    if (Number.isNaN(v) && start >= 0) {
      runs.push([start, i - 1]);
      start = -1;
    }
  });
  if (start >= 0) {
    runs.push([start, values.length - 1]);
  }
  return runs;
}

// One bar per series over the years it has values, its gaps showing; a
// series named in a finding is marked.
export function spansPlot(data, flagged, width) {
  const rowHeight = 14;
  const n = data.series.length;
  const height = n * rowHeight + AXIS + 8;
  if (data.years.length === 0) {
    return frame(width, 40, 'No values to plot',
      '<text class="tick" x="8" y="24">no values</text>');
  }
  const first = data.years[0];
  const last = data.years[data.years.length - 1];
  const x = (year) => LEFT + (year - first) / Math.max(1, last - first + 1) *
    (width - LEFT - RIGHT);
  let body = yearAxis(first, last, width, x, 4, n * rowHeight + 4);
  data.series.forEach((series, k) => {
    const top = 4 + k * rowHeight;
    const marked = flagged.has(series.id.trimEnd());
    body += `<g class="series${marked ? ' flagged' : ''}"><title>${escapeXml(series.id)}` +
      `${marked ? ': has findings' : ''}</title>`;
    body += `<text class="label" x="${LEFT - 6}" y="${top + 10}" text-anchor="end">` +
      `${marked ? '⚠ ' : ''}${escapeXml(series.id)}</text>`;
    for (const [a, b] of runsOf(series.values)) {
      const x0 = x(data.years[a]);
      const x1 = x(data.years[b] + 1);
      body += `<rect x="${x0.toFixed(1)}" y="${top + 2}" width="${Math.max(1, x1 - x0).toFixed(1)}" ` +
        `height="${rowHeight - 4}"/>`;
    }
    body += '</g>';
  });
  return frame(width, height, `Spans of the ${n} series, by year`, body);
}

function pathOf(values, years, x, y) {
  let d = '';
  for (const [a, b] of runsOf(values)) {
    for (let i = a; i <= b; ++i) {
      d += `${i === a ? 'M' : 'L'}${x(years[i]).toFixed(1)} ${y(values[i]).toFixed(1)}`;
    }
  }
  return d;
}

// The values: each series on its own baseline, all on one scale so that a
// unit ten times off shows; with plotting (factor), as the plotting output
// lays them out, series k raised by (k - 1) times the factor over its level
// k times the factor; or one series alone (pick, an index).
export function valuesPlot(data, {factor = null, pick = -1, width}) {
  const years = data.years;
  if (years.length === 0 || data.series.length === 0) {
    return frame(width, 40, 'No values to plot',
      '<text class="tick" x="8" y="24">no values</text>');
  }
  const first = years[0];
  const last = years[years.length - 1];
  const x = (year) => LEFT + (year - first) / Math.max(1, last - first) *
    (width - LEFT - RIGHT);
  const shown = pick >= 0 ? [pick] : data.series.map((_, k) => k);
  const finite = (values) => values.filter((v) => !Number.isNaN(v));
  let body = '';
  let height;
  if (factor !== null && pick < 0) {
    // One axis in the units of the values: the column file's stacked plot.
    const raised = shown.map((k) => data.series[k].values.map((v) => v + k * factor));
    const all = raised.flatMap(finite).concat(shown.map((k) => (k + 1) * factor), [0]);
    const low = lowest(all, Infinity);
    const high = highest(all, -Infinity);
    height = Math.max(240, 24 * shown.length) + AXIS + 8;
    const plotBottom = height - AXIS;
    const y = (v) => plotBottom - (v - low) / Math.max(1e-9, high - low) * (plotBottom - 8);
    body += yearAxis(first, last, width, x, 8, plotBottom);
    // The scale's ends, inside the plot, clear of the series' names.
    body += `<text class="tick" x="${LEFT + 4}" y="${(y(high) + 11).toFixed(1)}">${high.toFixed(2)}</text>`;
    body += `<text class="tick" x="${LEFT + 4}" y="${(y(low) - 3).toFixed(1)}">${low.toFixed(2)}</text>`;
    shown.forEach((k, row) => {
      const level = y((k + 1) * factor).toFixed(1);
      body += `<g class="series"><title>${escapeXml(data.series[k].id)}, raised by ${k * factor}</title>` +
        `<line class="level" x1="${LEFT}" x2="${width - RIGHT}" y1="${level}" y2="${level}"/>` +
        `<text class="label" x="${LEFT - 6}" y="${level}" text-anchor="end">${escapeXml(data.series[k].id)}</text>` +
        `<path d="${pathOf(raised[row], years, x, y)}"/></g>`;
    });
    return frame(width, height,
      `Values of the ${shown.length} series stacked by the plotting factor ${factor}`, body);
  }
  // One row per series, on a common scale from zero (or the lowest value).
  const all = shown.flatMap((k) => finite(data.series[k].values));
  const low = lowest(all, 0);
  const high = highest(all, low + 1e-9);
  const rowHeight = pick >= 0 ? 240 : 44;
  height = shown.length * rowHeight + AXIS + 8;
  body += yearAxis(first, last, width, x, 4, shown.length * rowHeight + 4);
  shown.forEach((k, row) => {
    const bottom = 4 + (row + 1) * rowHeight - 4;
    const y = (v) => bottom - (v - low) / (high - low) * (rowHeight - 10);
    const series = data.series[k];
    body += `<g class="series"><title>${escapeXml(series.id)}</title>` +
      `<line class="baseline" x1="${LEFT}" x2="${width - RIGHT}" y1="${bottom}" y2="${bottom}"/>` +
      `<text class="label" x="${LEFT - 6}" y="${bottom - 4}" text-anchor="end">${escapeXml(series.id)}</text>` +
      `<path d="${pathOf(series.values, years, x, y)}"/></g>`;
  });
  body += `<text class="tick" x="${LEFT + 4}" y="14">${high.toFixed(2)}</text>`;
  const label = pick >= 0 ? `Values of series ${data.series[pick].id}` :
    `Values of the ${shown.length} series, each on its own baseline, one scale from ${low.toFixed(2)} to ${high.toFixed(2)}`;
  return frame(width, height, label, body);
}
