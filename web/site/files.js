// The Files panel: each data file can be downloaded, replaced from an
// uploaded file (a bad one gets the program's own error when it is read) and
// reset to the sample.
import { bindToggle, download } from './panel.js';
import { DATA_FILES } from './storage.js';

function button(text, action) {
  const control = document.createElement('button');
  control.type = 'button';
  control.textContent = text;
  control.addEventListener('click', action);
  return control;
}

export class FilesPanel {
  constructor(store, samples) {
    this.store = store;
    this.samples = samples;
    this.panel = document.getElementById('files-panel');
    this.rows = document.getElementById('file-rows');
    bindToggle('files-toggle', this.panel, () => this.refresh());
  }

  async refresh() {
    if (this.panel.hidden) return;
    await this.store.ready;
    this.rows.replaceChildren(...DATA_FILES.map((name) => this.row(name)));
  }

  row(name) {
    const row = document.createElement('tr');
    row.dataset.file = name;
    const title = document.createElement('th');
    title.textContent = name;
    const size = document.createElement('td');
    size.textContent = `${this.store.read(name).length} bytes`;
    const upload = document.createElement('input');
    upload.type = 'file';
    upload.hidden = true;
    upload.addEventListener('change', () => this.replace(name, upload.files[0]));
    const actions = document.createElement('td');
    actions.append(
        button('Download', () => download(name, [this.store.read(name)])),
        button('Upload…', () => upload.click()), upload,
        button('Reset to sample', () => this.store.write(name, this.samples[name])));
    row.append(title, size, actions);
    return row;
  }

  async replace(name, file) {
    if (file) await this.store.write(name, new Uint8Array(await file.arrayBuffer()));
  }
}
