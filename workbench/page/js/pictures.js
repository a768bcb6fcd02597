// The Pictures view, drawn when it shows. The rescaling and bend plots
// follow the texts at once; the hang grid and the rule map follow each
// verdict. Only a picture whose content changed is drawn again, and the
// plots are not even asked of the engine again for the texts they show.
function drawPictures() {
  if (!engine) return;
  drawTextPlots();
  drawAnalysisPictures();
}

let textPlotsFor = null;
function drawTextPlots() {
  const texts = JSON.stringify(pinTexts());
  if (texts === textPlotsFor) return;
  textPlotsFor = texts;
  drawScalingPlots();
  drawBendPlots();
}

function drawAnalysisPictures() {
  if (!state.report) return;
  drawHangGrid(state.report);
  drawRuleMap(state.report);
}

// What a picture was last drawn from, by its place, so that an unchanged one stays.
const drawnFrom = new Map();
function changedSince(place, content) {
  const key = JSON.stringify(content);
  if (drawnFrom.get(place) === key) return false;
  drawnFrom.set(place, key);
  return true;
}
