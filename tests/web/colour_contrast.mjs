// The contrast of the page's texts and graphics against what is behind them,
// for the page's tests.

// In the page: every visible text of its own below `scope` and every graphic, with its
// colour and what is behind it, both as sRGB composed down to the first
// opaque background (the browser's white canvas under the page's colours).
export function coloursOnThePage({ scope, graphics }) {
  const context = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
  const rgba = (colour) => {
    context.clearRect(0, 0, 1, 1);
    context.fillStyle = colour;
    context.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const over = (top, below) => below.map((c, i) => top[i] * top[3] + c * (1 - top[3]));
  const behind = (element) => {
    const layers = [];
    for (let e = element; e; e = e.parentElement) {
      const layer = rgba(getComputedStyle(e).backgroundColor);
      layers.push(layer);
      if (layer[3] === 1) break;
    }
    return layers.reduceRight((below, top) => over(top, below), [255, 255, 255]);
  };
  const shown = (element) =>
    getComputedStyle(element).visibility !== 'hidden' && element.getClientRects().length > 0;
  const texts = [];
  for (const element of document.querySelectorAll(`${scope} *`)) {
    const own = [...element.childNodes].some(
      (n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
    // A disabled control asks for no contrast.
    if (!own || !shown(element) || element.closest(':disabled')) continue;
    const style = getComputedStyle(element);
    const size = parseFloat(style.fontSize);
    const back = behind(element);
    texts.push({
      what: `"${element.textContent.trim().slice(0, 30)}"`,
      colour: over(rgba(style.color), back),
      behind: back,
      large: size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700),
    });
  }
  const found = [];
  for (const { selector, property, variable } of graphics) {
    for (const element of document.querySelectorAll(selector)) {
      if (!shown(element) || element.closest(':disabled')) continue;
      const style = getComputedStyle(element);
      const colour = variable ? style.getPropertyValue(variable).trim() : style[property];
      // A fill lies on what is behind the element, an edge on the element itself.
      const back = property === 'backgroundColor' ? behind(element.parentElement) : behind(element);
      found.push({ what: `${selector} ${variable || property}`, colour: over(rgba(colour), back), behind: back });
    }
  }
  return { texts, graphics: found };
}

// WCAG's relative luminance and contrast ratio of two sRGB colours.
export function luminance([r, g, b]) {
  const linear = (c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r / 255) + 0.7152 * linear(g / 255) + 0.0722 * linear(b / 255);
}
export function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}
// The items whose colour stands out from what is behind them by less than
// `least(item)` to 1, each as a line that says so.
export const tooFaint = (items, least) => items
  .map((item) => ({ ...item, ratio: contrast(item.colour, item.behind) }))
  .filter((item) => item.ratio < least(item))
  .map((item) => `${item.what}: rgb(${item.colour.map(Math.round)}) on rgb(${item.behind.map(Math.round)}), ` +
    `${item.ratio.toFixed(2)} to 1`);
