// The Pictures view: redrawn whenever it shows and the rules change.
function drawPictures() {
  if (!engine) return;
  drawScalingPlots();
  drawHangGrid(state.report);
  drawRuleMap(state.report);
}
