// Drawing in slices: a picture's (or a long table's) work as a list of jobs, run one after
// another, as many in one task as fit in SLICE_MS, the rest in later tasks,
// so that no picture holds the page's thread for long. The first slice runs
// at once, so a change that redraws little shows in the same frame. The
// jobs of one place replace the ones still waiting there: a picture is never
// finished from what it showed before. data-drawing is "true" while any wait
// (the tests wait on it); no style reads it.
const SLICE_MS = 12;
const slices = { places: new Map(), timer: 0 };

function drawInSlices(place, jobs) {
  slices.places.set(place, jobs.slice());
  document.body.dataset.drawing = "true";
  clearTimeout(slices.timer);
  runSlice();
}

function runSlice() {
  slices.timer = 0;
  const began = performance.now();
  for (const [place, jobs] of slices.places) {
    while (jobs.length && performance.now() - began < SLICE_MS) jobs.shift()();
    if (jobs.length) break;
    slices.places.delete(place);
  }
  if (slices.places.size) slices.timer = setTimeout(runSlice, 0);
  else document.body.dataset.drawing = "false";
}

// Jobs that each handle `size` of the items.
function inChunks(items, size, handle) {
  const jobs = [];
  for (let at = 0; at < items.length; at += size) jobs.push(() => items.slice(at, at + size).forEach(handle));
  return jobs;
}
