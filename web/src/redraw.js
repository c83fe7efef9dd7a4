// What the parts that redraw at every clock share.

// Setting a property, even to its value, makes the browser look at the
// element again: leave equal ones alone.
export function setProperty(target, name, value) {
  if (target[name] !== value) {
    target[name] = value;
  }
}
