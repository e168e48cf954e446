// The drawing half of the page's front end (WebCanvas.cpp calls it): the canvas with id
// "game", kept at the viewport's size in device pixels, and a 2-D context to replay display
// lists on. Texts use the desktop's DejaVu Sans where the browser has it.
Module.gameCanvas = (function () {
  'use strict';
  const FAMILY = '"DejaVu Sans", "Verdana", sans-serif';
  // DejaVu Sans's line spacing, as the desktop's text renderer lays lines out.
  const LINE_SPACING = 1.164;
  const MEASURES_KEPT = 4000;
  let element = null;
  let context = null;
  const measures = new Map();

  function canvas() {
    if (!element) {
      element = document.getElementById('game');
      context = element ? element.getContext('2d') : null;
    }
    return context;
  }

  function font(pixels, bold) {
    return (bold ? 'bold ' : '') + pixels + 'px ' + FAMILY;
  }

  function colour(r, g, b, a) {
    const byte = (v) => Math.round(Math.min(Math.max(v, 0), 1) * 255);
    return 'rgba(' + byte(r) + ',' + byte(g) + ',' + byte(b) + ',' + Math.min(Math.max(a, 0), 1) + ')';
  }

  // The text's lines: broken at newlines and, when wrap > 0, between words to stay within
  // wrap pixels (a word longer than that stands on a line of its own).
  function lines(ctx, text, wrap) {
    const out = [];
    for (const paragraph of String(text).split('\n')) {
      if (wrap <= 0) {
        out.push(paragraph);
        continue;
      }
      let line = '';
      for (const word of paragraph.split(' ')) {
        const tried = line === '' ? word : line + ' ' + word;
        if (line !== '' && ctx.measureText(tried).width > wrap) {
          out.push(line);
          line = word;
        } else {
          line = tried;
        }
      }
      out.push(line);
    }
    return out;
  }

  function layout(ctx, text, pixels, bold, wrap) {
    const key = font(pixels, bold) + '|' + wrap + '|' + text;
    let found = measures.get(key);
    if (found) return found;
    ctx.font = font(pixels, bold);
    const broken = lines(ctx, text, wrap);
    let width = 0;
    for (const line of broken) width = Math.max(width, ctx.measureText(line).width);
    const lineHeight = Math.ceil(pixels * LINE_SPACING);
    found = { lines: broken, width: Math.ceil(width), lineHeight: lineHeight,
              height: lineHeight * broken.length };
    if (measures.size >= MEASURES_KEPT) measures.clear();
    measures.set(key, found);
    return found;
  }

  return {
    // Sizes the canvas's pixels to its box on the page and returns them.
    size: function () {
      if (!canvas()) return [0, 0];
      const ratio = window.devicePixelRatio || 1;
      const box = element.getBoundingClientRect();
      const width = Math.max(1, Math.round(box.width * ratio));
      const height = Math.max(1, Math.round(box.height * ratio));
      if (element.width !== width) element.width = width;
      if (element.height !== height) element.height = height;
      return [width, height];
    },
    begin: function (x, y, width, height) {
      const ctx = canvas();
      if (!ctx) return;
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, element.width, element.height);
      ctx.beginPath();
      ctx.rect(x, y, width, height);
      ctx.clip();
    },
    end: function () {
      if (context) context.restore();
    },
    polygon: function (xy, r, g, b, a) {
      const ctx = context;
      if (!ctx) return;
      ctx.fillStyle = colour(r, g, b, a);
      ctx.beginPath();
      ctx.moveTo(xy[0], xy[1]);
      for (let i = 2; i < xy.length; i += 2) ctx.lineTo(xy[i], xy[i + 1]);
      ctx.closePath();
      ctx.fill();
    },
    rect: function (x, y, width, height, radius, r, g, b, a) {
      const ctx = context;
      if (!ctx) return;
      ctx.fillStyle = colour(r, g, b, a);
      if (radius <= 0) {
        ctx.fillRect(x, y, width, height);
        return;
      }
      ctx.beginPath();
      ctx.moveTo(x + radius, y);
      ctx.arcTo(x + width, y, x + width, y + height, radius);
      ctx.arcTo(x + width, y + height, x, y + height, radius);
      ctx.arcTo(x, y + height, x, y, radius);
      ctx.arcTo(x, y, x + width, y, radius);
      ctx.closePath();
      ctx.fill();
    },
    text: function (text, pixels, bold, wrap, centred, x, centreY, r, g, b, a) {
      const ctx = context;
      if (!ctx) return;
      const box = layout(ctx, text, pixels, bold, wrap);
      ctx.font = font(pixels, bold);
      ctx.fillStyle = colour(r, g, b, a);
      ctx.textAlign = centred ? 'center' : 'left';
      ctx.textBaseline = 'middle';
      let y = centreY - box.height / 2 + box.lineHeight / 2;
      for (const line of box.lines) {
        ctx.fillText(line, x, y);
        y += box.lineHeight;
      }
    },
    measure: function (text, pixels, bold, wrap) {
      const ctx = canvas();
      if (!ctx || pixels <= 0) return null;
      const box = layout(ctx, text, pixels, bold, wrap);
      return [box.width, box.height];
    },
  };
})();
