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

export function download(name, bytes) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}
