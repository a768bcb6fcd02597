// Drawing in slices: a picture's (or a long table's) work as a list of jobs,
// run one after another, as many in one task as fit in SLICE_MS, the rest in
// later tasks, so that no picture holds the page's thread for long. The first
// slice runs at once, so a change that redraws little shows in the same
// frame; pictures started together (a view switched to starts four) share
// that one slice rather than taking one each. The jobs of one place replace
// the ones still waiting there: a picture is never finished from what it
// showed before. data-drawing is "true" while any wait (the tests wait on
// it); no style reads it.
const SLICE_MS = 12;
const slices = { places: new Map(), timer: 0, until: 0, begun: false };

function drawInSlices(place, jobs) {
  slices.places.set(place, jobs.slice());
  document.body.dataset.drawing = "true";
  clearTimeout(slices.timer);
  // One slice for all that the code now running starts: it ends with the
  // next microtask checkpoint (the end of an event's handler).
  if (!slices.begun) {
    slices.begun = true;
    slices.until = performance.now() + SLICE_MS;
    queueMicrotask(() => { slices.begun = false; });
  }
  runSlice(slices.until);
}

function runSlice(until = performance.now() + SLICE_MS) {
  slices.timer = 0;
  for (const [place, jobs] of slices.places) {
    while (jobs.length && performance.now() < until) jobs.shift()();
    if (jobs.length) break;
    slices.places.delete(place);
  }
  if (slices.places.size) slices.timer = setTimeout(() => runSlice(), 0);
  else document.body.dataset.drawing = "false";
}

// Jobs that each handle `size` of the items.
function inChunks(items, size, handle) {
  const jobs = [];
  for (let at = 0; at < items.length; at += size) jobs.push(() => items.slice(at, at + size).forEach(handle));
  return jobs;
}
