// The Pictures view, drawn when it shows. The rescaling plots follow the
// texts at once; the hang grid and the rule map follow each verdict. Only a
// picture whose content changed is drawn again.
function drawPictures() {
  if (!engine) return;
  drawScalingPlots();
  drawBendPlots();
  drawAnalysisPictures();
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
