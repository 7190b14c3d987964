// The hiragana viewer: one block per line, so that a change re-lays out only the lines it
// touched (a text area lays out all of its text again on every change).

export class LineViewer {
  constructor(element) {
    this.element = element;
    this.lines = [""];
    this.setText("");
  }

  text() {
    return this.lines.join("\n");
  }

  setText(text) {
    this.lines = text.split("\n");
    const fragment = document.createDocumentFragment();
    for (const line of this.lines) fragment.append(this.block(line));
    this.element.replaceChildren(fragment);
  }

  // The code units [start, end) of the text become replacement. Returns the index of the first
  // line whose text changed (or that came or went).
  replace(start, end, replacement) {
    const lines = this.lines;
    let first = 0;
    let firstAt = 0; // where line first starts
    while (first < lines.length - 1 && firstAt + lines[first].length < start) {
      firstAt += lines[first].length + 1;
      ++first;
    }
    let last = first;
    let lastEnd = firstAt + lines[first].length; // where line last ends
    while (last < lines.length - 1 && lastEnd < end) {
      ++last;
      lastEnd += 1 + lines[last].length;
    }
    const old = lines.slice(first, last + 1).join("\n");
    const changed = (old.slice(0, start - firstAt) + replacement + old.slice(end - firstAt)).split("\n");
    const blocks = this.element.children;
    const kept = Math.min(changed.length, last - first + 1);
    let firstChanged = first + kept;
    for (let i = 0; i < kept; ++i) {
      if (lines[first + i] !== changed[i]) {
        blocks[first + i].textContent = changed[i];
        firstChanged = Math.min(firstChanged, first + i);
      }
    }
    if (changed.length > kept) {
      const fragment = document.createDocumentFragment();
      for (const line of changed.slice(kept)) fragment.append(this.block(line));
      blocks[first + kept - 1].after(fragment);
    } else {
      for (let i = last; i >= first + kept; --i) blocks[i].remove();
    }
    lines.splice(first, last - first + 1, ...changed);
    return firstChanged;
  }

  // Scrolls just far enough to show line index, when it is out of view.
  reveal(index) {
    const block = this.element.children[Math.min(index, this.lines.length - 1)];
    const view = this.element.getBoundingClientRect();
    const line = block.getBoundingClientRect();
    if (line.top < view.top) {
      this.element.scrollTop -= view.top - line.top;
    } else if (line.bottom > view.bottom) {
      this.element.scrollTop += Math.min(line.bottom - view.bottom, line.top - view.top);
    }
  }

  block(line) {
    const block = document.createElement("div");
    block.textContent = line;
    return block;
  }
}
