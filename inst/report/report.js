// Draws a tolp report from the JSON data in #tolp-data: the tables first,
// then, once plotly.js is inflated from #plotly-deflate, one figure per
// module with every chosen sample and read end overlaid. Tables in the data
// are objects of columns named like the R summary's data frames.
(function () {
  'use strict';

  var data = JSON.parse(document.getElementById('tolp-data').textContent);
  var samples = data.samples || [];
  var runs = data.preprocess || [];
  var report = document.getElementById('report');

  var PALETTE = ['#4E79A7', '#F28E2B', '#E15759', '#76B7B2', '#59A14F', '#EDC948', '#B07AA1',
                 '#FF9DA7', '#9C755F', '#7F7F7F'];
  var END_DASH = { R1: 'solid', R2: 'dot' };
  var BASE_COLOURS = { A: '#2CA02C', C: '#1F77B4', G: '#222222', T: '#D62728' };
  var MODULES = [
    ['Per base sequence quality', 'Base quality'], ['Per tile sequence quality', 'Tiles'],
    ['Per sequence quality scores', 'Read quality'], ['Per base sequence content', 'Base content'],
    ['Per sequence GC content', 'GC'], ['Per base N content', 'N'],
    ['Sequence Length Distribution', 'Lengths'], ['Sequence Duplication Levels', 'Duplication'],
    ['Overrepresented sequences', 'Over-represented'], ['Adapter Content', 'Adapters']];

  samples.forEach(function (s, i) {
    s.colour = i < PALETTE.length ? PALETTE[i]
      : 'hsl(' + Math.round((i * 137.5) % 360) + ', 55%, 45%)';
  });
  var shown = { samples: samples.map(function (s, i) { return i; }), ends: ['R1', 'R2'] };

  // ---- small helpers ------------------------------------------------------

  function element(tag, attributes, children) {
    var node = document.createElement(tag);
    Object.keys(attributes || {}).forEach(function (key) {
      if (attributes[key] !== null && attributes[key] !== undefined) {
        node.setAttribute(key, attributes[key]);
      }
    });
    (children || []).forEach(function (child) {
      if (child === null || child === undefined) return;
      node.appendChild(typeof child === 'object' ? child : document.createTextNode(String(child)));
    });
    return node;
  }

  function formatCount(x) {
    if (x === null || x === undefined) return '-';
    return Number(x).toLocaleString('en-US', { maximumFractionDigits: 0 });
  }

  function formatDecimal(x, digits) {
    if (x === null || x === undefined || isNaN(x)) return '-';
    return Number(x).toLocaleString('en-US', { minimumFractionDigits: digits,
                                               maximumFractionDigits: digits });
  }

  function formatValue(x) {
    if (x === null || x === undefined) return '-';
    if (typeof x === 'number') return Number.isInteger(x) ? formatCount(x) : formatDecimal(x, 2);
    return String(x);
  }

  function basename(path) { return String(path).split(/[\\/]/).pop(); }

  function sum(values) { return values.reduce(function (a, b) { return a + (b || 0); }, 0); }

  function percentOf(counts) {
    var total = sum(counts);
    return counts.map(function (c) { return total > 0 ? 100 * c / total : 0; });
  }

  // Middle of each row's positions (grouped positions of long reads span
  // position..position_end).
  function middles(table) {
    return table.position.map(function (p, i) {
      return table.position_end ? (p + table.position_end[i]) / 2 : p;
    });
  }

  function table(headers, rows, classes) {
    var head = element('tr', {}, headers.map(function (h, j) {
      var label = Array.isArray(h) ? h[0] : h;
      var title = Array.isArray(h) ? h[1] : null;
      return element('th', { 'class': classes && classes[j], title: title }, [label]);
    }));
    var body = rows.map(function (row) {
      return element('tr', {}, row.map(function (cell, j) {
        if (cell && cell.nodeType) return cell;
        return element('td', { 'class': classes && classes[j] }, [cell]);
      }));
    });
    return element('div', { 'class': 'scroll' },
                   [element('table', {}, [element('thead', {}, [head]),
                                          element('tbody', {}, body)])]);
  }

  // Rows of a table of columns.
  function rowsOf(columns) {
    var names = Object.keys(columns);
    var n = names.length ? columns[names[0]].length : 0;
    var rows = [];
    for (var i = 0; i < n; i++) rows.push(names.map(function (k) { return columns[k][i]; }));
    return rows;
  }

  function endsOf(sample) { return Object.keys(sample.ends).sort(); }

  function sampleEndLabel(sample, end) {
    return endsOf(sample).length > 1 ? sample.name + ' \u00b7 ' + end : sample.name;
  }

  // ---- tables ---------------------------------------------------------------

  function meanQuality(endData) {
    var q = endData.per_base_quality;
    if (!q || !q.n.length || sum(q.n) === 0) return null;
    var weighted = 0;
    q.n.forEach(function (n, i) { weighted += n * (q.mean_q[i] || 0); });
    return weighted / sum(q.n);
  }

  function lengthText(stats) {
    if (!stats.total_sequences) return '-';
    if (stats.seq_len_min === stats.seq_len_max) return String(stats.seq_len_min);
    return stats.seq_len_min + '-' + stats.seq_len_max + ' (mean ' +
           formatDecimal(stats.seq_len_mean, 1) + ')';
  }

  function statusCell(flags, end, module) {
    for (var i = 0; flags && i < flags.module.length; i++) {
      if (flags.end[i] === end && flags.module[i] === module) {
        var status = flags.status[i];
        var value = flags.value[i];
        return element('td', { 'class': 'status ' + status.replace(' ', ''),
                               title: module + ': ' + (value === null ? 'no value'
                                                                     : formatValue(value)) },
                       [status === 'no data' ? 'n/a' : status]);
      }
    }
    return element('td', { 'class': 'status nodata', title: module + ': not graded' }, ['-']);
  }

  function samplesTable() {
    var modules = MODULES.filter(function (m) {
      return samples.some(function (s) { return s.flags && s.flags.module.indexOf(m[0]) >= 0; });
    });
    var headers = ['Sample', 'End', 'Reads', 'Bases', 'Length (bp)', 'GC (%)', 'Mean quality']
      .concat(modules.map(function (m) { return [m[1], m[0]]; }),
              ['File', 'Encoding', 'Max reads']);
    var rows = [];
    samples.forEach(function (s) {
      endsOf(s).forEach(function (end, k) {
        var stats = s.ends[end].basic_stats;
        var file = s.files ? s.files[k] : null;
        var swatch = element('span', { 'class': 'swatch', style: 'background:' + s.colour });
        rows.push([element('td', { 'class': 'label' }, [swatch, s.name]), end,
                   formatCount(stats.total_sequences), formatCount(stats.total_bases),
                   lengthText(stats), formatDecimal(stats.gc_percent, 1),
                   formatDecimal(meanQuality(s.ends[end]), 1)]
                  .concat(modules.map(function (m) { return statusCell(s.flags, end, m[0]); }),
                          [element('td', { 'class': 'label', title: file },
                                   [file ? basename(file) : '-']),
                           s.encoding || '-',
                           s.max_reads ? formatCount(s.max_reads) : (s.files ? 'all' : '-')]));
      });
    });
    var classes = ['label', 'label'];
    classes[headers.length - 3] = 'label';
    classes[headers.length - 2] = 'label';
    return table(headers, rows, classes);
  }

  function section(title, children) {
    return element('section', {}, [element('h2', {}, [title])].concat(children));
  }

  function preprocessSection() {
    if (!runs.length) return null;
    var parts = [];
    var counts = Object.keys(runs[0].counts);
    parts.push(table(['Run'].concat(counts), runs.map(function (r) {
      return [r.name].concat(counts.map(function (k) { return formatValue(r.counts[k]); }));
    }), ['label']));
    runs.forEach(function (r) {
      var stages = samples.filter(function (s) { return s.group === r.name; });
      var button = null;
      if (stages.length) {
        button = element('button', { type: 'button' }, ['Overlay before and after']);
        button.addEventListener('click', function () {
          shown.samples = stages.map(function (s) { return samples.indexOf(s); });
          refreshSelector();
          drawFigures();
        });
      }
      var settings = Object.keys(r.settings).map(function (k) { return [k, r.settings[k]]; });
      parts.push(element('h3', {}, [r.name]),
                 element('p', { 'class': 'note' },
                         ['Inputs: ' + r.input.map(basename).join(', ') + '; outputs: ' +
                          r.output.map(basename).join(', ') + '. ',
                          stages.length ? button
                            : 'Its files are gone, so only its counts are shown.']),
                 table(Object.keys(r.mates), rowsOf(r.mates).map(function (row) {
                   return row.map(formatValue);
                 }), ['label']),
                 element('details', {}, [element('summary', {}, ['Settings']),
                                         table(['setting', 'value'], settings,
                                               ['label', 'label'])]));
    });
    return section('Preprocessing', parts);
  }

  function settingsSection() {
    var parts = [];
    if (data.limits) {
      var names = Object.keys(data.limits);
      parts.push(element('h3', {}, ['Limits the modules are graded by']),
                 table(names, rowsOf(data.limits).map(function (row) {
                   return row.map(formatValue);
                 }), names.map(function () { return 'label'; })));
    }
    return section('Settings', parts);
  }

  function sequencesSection() {
    var container = element('div', { id: 'sequences' });
    return section('Over-represented sequences', [container]);
  }

  function drawSequences() {
    var container = document.getElementById('sequences');
    if (!container) return;
    container.innerHTML = '';
    eachShown(function (s, end, endData) {
      var seqs = endData.overrepresented_sequences;
      if (!seqs) return;
      var label = sampleEndLabel(s, end);
      if (!seqs.total) {
        container.appendChild(element('p', { 'class': 'note' },
          [label + ': no sequence makes up more than 0.1 % of the reads.']));
        return;
      }
      container.appendChild(element('h3', {}, [label + (seqs.total > seqs.sequence.length
        ? ': the ' + seqs.sequence.length + ' most frequent of ' + formatCount(seqs.total) : '')]));
      container.appendChild(table(['Sequence', 'Count', 'Reads (%)', 'Possible source'],
        seqs.sequence.map(function (q, i) {
          return [q, formatCount(seqs.count[i]), formatDecimal(seqs.percent[i], 2),
                  seqs.source[i] === null ? 'no hit' : seqs.source[i]];
        }), ['sequence', null, null, 'label']));
    });
    if (!container.childNodes.length) {
      container.appendChild(element('p', { 'class': 'note' },
        ['The chosen samples have no sequence tables (summarise with detail = TRUE).']));
    }
  }

  // ---- the selector -----------------------------------------------------------

  var selector = element('div', { id: 'selector' });

  function refreshSelector() {
    selector.innerHTML = '';
    var boxes = samples.map(function (s, i) {
      var box = element('input', { type: 'checkbox', value: String(i) });
      box.checked = shown.samples.indexOf(i) >= 0;
      box.addEventListener('change', function () {
        shown.samples = samples.map(function (x, j) { return j; }).filter(function (j) {
          return selector.querySelector('input[data-kind=sample][value="' + j + '"]').checked;
        });
        drawFigures();
      });
      box.setAttribute('data-kind', 'sample');
      var swatch = element('span', { 'class': 'swatch', style: 'background:' + s.colour });
      return element('label', {}, [box, swatch, s.name]);
    });
    function setAll(on) {
      return function () {
        shown.samples = on ? samples.map(function (s, i) { return i; }) : [];
        refreshSelector();
        drawFigures();
      };
    }
    var all = element('button', { type: 'button' }, ['All']);
    all.addEventListener('click', setAll(true));
    var none = element('button', { type: 'button' }, ['None']);
    none.addEventListener('click', setAll(false));
    var ends = ['R1', 'R2'].map(function (end) {
      var box = element('input', { type: 'checkbox', value: end });
      box.checked = shown.ends.indexOf(end) >= 0;
      box.addEventListener('change', function () {
        shown.ends = ['R1', 'R2'].filter(function (e) {
          return selector.querySelector('input[data-kind=end][value=' + e + ']').checked;
        });
        drawFigures();
      });
      box.setAttribute('data-kind', 'end');
      return element('label', {}, [box, end + (end === 'R1' ? ' (solid)' : ' (dotted)')]);
    });
    selector.appendChild(element('div', { 'class': 'row' },
                                 [element('strong', {}, ['Samples: ']), all, none].concat(boxes)));
    selector.appendChild(element('div', { 'class': 'row' },
                                 [element('strong', {}, ['Read ends: '])].concat(ends)));
  }

  // Calls fn(sample, end, endData) for every chosen sample and read end.
  function eachShown(fn) {
    shown.samples.forEach(function (i) {
      var s = samples[i];
      endsOf(s).forEach(function (end) {
        if (shown.ends.indexOf(end) >= 0) fn(s, end, s.ends[end]);
      });
    });
  }

  // ---- figures ------------------------------------------------------------

  function line(s, end, x, y, extra) {
    var trace = { type: 'scatter', mode: 'lines', x: x, y: y, name: sampleEndLabel(s, end),
                  line: { color: s.colour, dash: END_DASH[end] || 'solid', width: 1.6 },
                  hoverlabel: { namelength: -1 } };
    Object.keys(extra || {}).forEach(function (k) { trace[k] = extra[k]; });
    return trace;
  }

  // Quality: the median per position (the mean without quantiles), and the
  // 10-90 % and 25-75 % bands when one sample and end are chosen.
  function qualityTraces() {
    var traces = [];
    var bands = shown.samples.length === 1;
    eachShown(function (s, end, d) {
      var q = d.per_base_quality_quantiles;
      if (q && q.position.length) {
        var x = middles(q);
        if (bands) {
          [['q10', 'q90', 0.15, '10-90 %'], ['q25', 'q75', 0.3, '25-75 %']].forEach(function (b) {
            traces.push({ type: 'scatter', mode: 'lines', x: x, y: q[b[0]], line: { width: 0 },
                          showlegend: false, hoverinfo: 'skip', name: b[3] });
            traces.push({ type: 'scatter', mode: 'lines', x: x, y: q[b[1]], fill: 'tonexty',
                          line: { width: 0 }, fillcolor: hexAlpha(s.colour, b[2]),
                          name: b[3], hoverinfo: 'skip' });
          });
        }
        traces.push(line(s, end, x, q.q50, { name: sampleEndLabel(s, end) + ' median' }));
      } else if (d.per_base_quality && d.per_base_quality.position.length) {
        traces.push(line(s, end, middles(d.per_base_quality), d.per_base_quality.mean_q,
                         { name: sampleEndLabel(s, end) + ' mean' }));
      }
    });
    return traces;
  }

  function hexAlpha(colour, alpha) {
    var m = /^#(..)(..)(..)$/.exec(colour);
    if (!m) return colour;
    return 'rgba(' + [1, 2, 3].map(function (k) { return parseInt(m[k], 16); }).join(',') +
           ',' + alpha + ')';
  }

  function contentTraces() {
    var traces = [];
    var first = {};
    eachShown(function (s, end, d) {
      var c = d.per_base_content;
      if (!c || !c.position.length) return;
      var x = middles(c);
      Object.keys(BASE_COLOURS).forEach(function (base) {
        if (!c.values[base]) return;
        traces.push(line(s, end, x, c.values[base].map(function (f) { return 100 * f; }), {
          name: base + ' \u00b7 ' + sampleEndLabel(s, end), legendgroup: base,
          showlegend: !first[base], line: { color: BASE_COLOURS[base], width: 1.2,
                                            dash: END_DASH[end] || 'solid' } }));
        first[base] = true;
      });
    });
    traces.forEach(function (t) { if (t.showlegend) t.name = t.legendgroup; });
    return traces;
  }

  function nContentTraces() {
    var traces = [];
    eachShown(function (s, end, d) {
      var q = d.per_base_quality_quantiles;
      var c = d.per_base_content;
      if (q && q.position.length) {
        traces.push(line(s, end, middles(q), q.n_fraction.map(function (f) { return 100 * f; })));
      } else if (c && c.position.length) {
        var n = c.values.N || c.position.map(function () { return 0; });
        traces.push(line(s, end, middles(c), n.map(function (f) { return 100 * f; })));
      }
    });
    return traces;
  }

  // A histogram table (key column, count) as shares of the reads.
  function histogramTraces(pick) {
    return function () {
      var traces = [];
      eachShown(function (s, end, d) {
        var picked = pick(s, end, d);
        if (!picked || !picked.keys.length) return;
        traces.push(line(s, end, picked.keys, percentOf(picked.counts),
                         { mode: picked.keys.length < 3 ? 'lines+markers' : 'lines' }));
      });
      return traces;
    };
  }

  function gcTraces() {
    var traces = [];
    eachShown(function (s, end, d) {
      var g = d.per_sequence_gc;
      if (!g || !g.gc_percent.length) return;
      traces.push(line(s, end, g.gc_percent, percentOf(g.count)));
      traces.push(line(s, end, g.gc_percent, percentOf(g.theoretical), {
        name: sampleEndLabel(s, end) + ' theoretical',
        line: { color: s.colour, dash: 'dash', width: 1 }, opacity: 0.7 }));
    });
    return traces;
  }

  function duplicationTraces() {
    var traces = [];
    eachShown(function (s, end, d) {
      var t = d.duplication_levels;
      if (!t || !t.level.length) return;
      var remaining = d.duplication_totals ? d.duplication_totals.remaining_percent[0] : null;
      traces.push(line(s, end, t.level, t.reads_percent, {
        mode: 'lines+markers', marker: { size: 4 },
        name: sampleEndLabel(s, end) + (remaining === null ? ''
          : ' (' + formatDecimal(remaining, 1) + ' % left after deduplication)') }));
    });
    return traces;
  }

  function adapterTraces() {
    var traces = [];
    eachShown(function (s, end, d) {
      var a = d.adapter_content;
      if (!a || !a.position.length) return;
      var x = middles(a);
      var best = null;
      var series = Object.keys(a.values).map(function (name) {
        var y = a.values[name].map(function (f) { return 100 * f; });
        var item = { name: name, x: x, y: y, top: Math.max.apply(null, y) };
        if (!best || item.top > best.top) best = item;
        return item;
      });
      if (!best) return;
      // Adapters never seen are one line at zero, not one each.
      var drawn = series.filter(function (item) { return item.top > 0; });
      if (!drawn.length) drawn = [best];
      drawn.forEach(function (item) {
        traces.push(line(s, end, item.x, item.y, {
          name: sampleEndLabel(s, end) + ' \u00b7 ' + (item.top > 0 ? item.name : 'no adapter') }));
      });
    });
    return traces;
  }

  function insertTraces() {
    var traces = [];
    shown.samples.forEach(function (i) {
      var s = samples[i];
      if (!s.insert_size || !s.insert_size.insert_size.length) return;
      traces.push(line(s, 'R1', s.insert_size.insert_size, percentOf(s.insert_size.count),
                       { name: s.name }));
    });
    return traces;
  }

  // FastQC's quality bands behind the quality figure.
  function qualityShapes() {
    return [[0, 20, 'rgba(231,76,60,0.10)'], [20, 28, 'rgba(230,159,0,0.10)'],
            [28, 100, 'rgba(46,139,87,0.08)']].map(function (b) {
      return { type: 'rect', xref: 'paper', x0: 0, x1: 1, yref: 'y', y0: b[0], y1: b[1],
               fillcolor: b[2], line: { width: 0 }, layer: 'below' };
    });
  }

  var FIGURES = [
    { id: 'quality', title: 'Quality per position: median (with the 10-90 % and 25-75 % ' +
                               'bands when one sample is chosen)',
      x: 'Position in read (bp)', y: 'Phred score', traces: qualityTraces, wide: true,
      layout: function (l) {
        l.shapes = qualityShapes(); l.yaxis.range = [0, 42];
      } },
    { id: 'content', title: 'Base content per position', x: 'Position in read (bp)',
      y: 'Bases (%)', traces: contentTraces, wide: true, legend: true },
    { id: 'n_content', title: 'N content per position', x: 'Position in read (bp)', y: 'N (%)',
      traces: nContentTraces },
    { id: 'gc', title: 'GC content per read (dashed: theoretical)', x: 'GC (%)', y: 'Reads (%)',
      traces: gcTraces, table: 'per_sequence_gc' },
    { id: 'read_quality', title: 'Mean quality per read', x: 'Mean Phred score', y: 'Reads (%)',
      traces: histogramTraces(function (s, end, d) {
        var t = d.per_sequence_quality;
        if (t) return { keys: t.quality, counts: t.count };
        t = d.avg_read_quality;
        return t ? { keys: t.avg_quality, counts: t.count } : null;
      }) },
    { id: 'length', title: 'Read length distribution', x: 'Read length (bp)', y: 'Reads (%)',
      traces: histogramTraces(function (s, end, d) {
        var t = d.length_distribution;
        return t ? { keys: t.length, counts: t.count } : null;
      }) },
    { id: 'duplication', title: 'Sequence duplication levels', x: 'Copies of a sequence',
      y: 'Reads (%)', traces: duplicationTraces, table: 'duplication_levels',
      layout: function (l) { l.xaxis.type = 'category'; l.xaxis.tickangle = -45; } },
    { id: 'adapters', title: 'Adapter content', x: 'Position in read (bp)',
      y: 'Reads with the adapter by this position (%)', traces: adapterTraces,
      table: 'adapter_content' },
    { id: 'insert_size', title: 'Insert sizes of pairs', x: 'Insert size (bp)', y: 'Pairs (%)',
      traces: insertTraces, paired: true }
  ];

  function hasTable(name) {
    return samples.some(function (s) {
      return endsOf(s).some(function (end) { return s.ends[end][name]; });
    });
  }

  var figures = FIGURES.filter(function (f) {
    if (f.table && !hasTable(f.table)) return false;
    if (f.paired && !samples.some(function (s) { return s.insert_size; })) return false;
    return true;
  });

  // Titles are headings above the figures, where plotly's tool bar does
  // not cover them.
  function baseLayout(x, y) {
    return { font: { family: 'DejaVu Sans, Arial, sans-serif', size: 12 },
             margin: { l: 64, r: 16, t: 28, b: 52 },
             xaxis: { title: x, zeroline: false, automargin: true },
             yaxis: { title: y, zeroline: false, rangemode: 'tozero', automargin: true },
             showlegend: false, hovermode: 'closest', autosize: true };
  }

  function noData(layout) {
    layout.annotations = [{ text: 'No data for the chosen samples and read ends',
                            xref: 'paper', yref: 'paper', x: 0.5, y: 0.5, showarrow: false,
                            font: { size: 14, color: '#888' } }];
    layout.xaxis.visible = false;
    layout.yaxis.visible = false;
    layout.shapes = [];
  }

  var PLOT_CONFIG = { displaylogo: false, modeBarButtonsToRemove: ['sendDataToCloud'] };

  function drawFigure(f) {
    var traces = f.traces();
    var layout = baseLayout(f.x, f.y);
    if (f.layout) f.layout(layout);
    if (f.legend) {
      layout.showlegend = true;
      layout.legend = { orientation: 'h', x: 0, y: 1.02, yanchor: 'bottom' };
      layout.margin.t = 40;
    }
    if (!traces.length) noData(layout);
    return Plotly.newPlot(document.getElementById('plot-' + f.id), traces, layout, PLOT_CONFIG);
  }

  // ---- per-tile heatmap ---------------------------------------------------

  var tileChoices = [];
  samples.forEach(function (s, i) {
    endsOf(s).forEach(function (end) {
      var t = s.ends[end].per_tile_quality;
      if (t && t.tile.length) tileChoices.push({ sample: i, end: end });
    });
  });
  var tileSelect = element('select', { id: 'tile-choice' }, tileChoices.map(function (c, k) {
    return element('option', { value: String(k) }, [sampleEndLabel(samples[c.sample], c.end)]);
  }));
  tileSelect.addEventListener('change', drawTiles);

  function drawTiles() {
    var div = document.getElementById('plot-tiles');
    if (!div) return null;
    var layout = baseLayout('Position in read (bp)', 'Tile');
    var traces = [];
    var choice = tileChoices[Number(tileSelect.value) || 0];
    if (choice) {
      var t = samples[choice.sample].ends[choice.end].per_tile_quality;
      var largest = 2;
      t.deviation.forEach(function (row) {
        row.forEach(function (v) { if (v !== null) largest = Math.max(largest, Math.abs(v)); });
      });
      traces.push({ type: 'heatmap', x: middles(t), y: t.tile, z: t.deviation,
                    zmin: -largest, zmax: largest, colorscale: [[0, '#2166AC'], [0.5, '#F7F7F7'],
                                                               [1, '#B2182B']],
                    colorbar: { title: 'Phred', thickness: 12 } });
      layout.yaxis.type = 'category';
      layout.yaxis.rangemode = undefined;
    } else {
      noData(layout);
    }
    return Plotly.newPlot(div, traces, layout, PLOT_CONFIG);
  }

  // ---- the page ---------------------------------------------------------------

  function figureBox(id, title, wide, controls) {
    return element('div', { 'class': 'figure' + (wide ? ' wide' : ''), id: 'figure-' + id },
                   [element('h3', {}, [title]),
                    controls ? element('div', { 'class': 'controls' }, controls) : null,
                    element('div', { 'class': 'plot', id: 'plot-' + id })]);
  }

  function drawFigures() {
    drawSequences();
    if (typeof Plotly === 'undefined') return Promise.resolve();
    return Promise.all(figures.map(drawFigure));
  }

  function build() {
    document.getElementById('made').textContent =
      'Made by tolp ' + data.tolp_version + ' on ' + data.made + '.';
    if (samples.length) {
      report.appendChild(section('Samples', [
        element('p', { 'class': 'note' },
                ['One row per sample and read end; hover over a status for its value.']),
        samplesTable()]));
    }
    var pre = preprocessSection();
    if (pre) report.appendChild(pre);
    if (samples.length) {
      refreshSelector();
      var boxes = figures.map(function (f) { return figureBox(f.id, f.title, f.wide); });
      if (hasTable('per_tile_quality')) {
        boxes.push(figureBox('tiles', 'Quality per tile: deviation from the mean of all tiles',
                             true, [element('label', {}, ['Sample: ', tileSelect])]));
      }
      report.appendChild(section('Figures', [selector, element('div', { 'class': 'figures' },
                                                                  boxes)]));
      if (hasTable('overrepresented_sequences')) report.appendChild(sequencesSection());
    }
    report.appendChild(settingsSection());
  }

  // plotly.js is stored deflated (zlib) and base64-encoded: inflating it
  // here keeps the page a third of the size.
  function loadPlotly() {
    var text = document.getElementById('plotly-deflate').textContent.trim();
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
    return new Response(stream).text().then(function (source) {
      var script = document.createElement('script');
      script.textContent = source;
      document.head.appendChild(script);
    });
  }

  build();
  drawSequences();
  if (!samples.length) {
    document.body.setAttribute('data-drawn', 'yes');
    return;
  }
  loadPlotly().then(function () {
    return Promise.all([drawFigures(), drawTiles()]);
  }).then(function () {
    document.body.setAttribute('data-drawn', 'yes');
  }).catch(function (error) {
    report.insertBefore(element('p', { 'class': 'error' },
                                ['The figures could not be drawn: ' + error]), report.firstChild);
    throw error;
  });
  window.addEventListener('resize', function () {
    if (typeof Plotly === 'undefined') return;
    document.querySelectorAll('.plot').forEach(function (div) { Plotly.Plots.resize(div); });
  });
})();
