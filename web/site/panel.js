// What the Files and Printer panels share: a toggle that shows and hides the
// panel, and downloading bytes as a file.

// Shows and hides `panel` with the button `toggleId`, calling `shown` each time
// the panel opens.
export function bindToggle(toggleId, panel, shown) {
  const toggle = document.getElementById(toggleId);
  toggle.addEventListener('click', () => {
    panel.hidden = !panel.hidden;
    toggle.setAttribute('aria-expanded', String(!panel.hidden));
    if (!panel.hidden) shown();
  });
}

// Downloads the bytes of `parts` (Uint8Arrays) one after another as the file `name`.
export function download(name, parts) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob(parts, { type: 'application/octet-stream' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}
