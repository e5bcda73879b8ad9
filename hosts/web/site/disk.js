// The PC's disk in the program's memory: the data files as the site has
// them, and the log, which outlives the page in the browser's storage and
// is offered for download as the PC wrote it (CP866).
const LOG_NAME = 'runa-!!!.err';
const LOG_KEY = 'runa-!!!.err';

export class Disk {
  constructor(FS, directory, offer) {
    this.FS = FS;
    this.directory = directory;
    this.offer = offer;  // the download link's box and link
  }

  // A file the site lacks is missing on the PC's disk too, and the program
  // meets it as it would there.
  layOut(files) {
    if (!this.FS.analyzePath(this.directory).exists) this.FS.mkdir(this.directory);
    for (const [name, bytes] of files) this.put(name, bytes);
    const log = loadLog();
    this.put(LOG_NAME, log);
    this.offerLog(log);
  }

  put(name, bytes) {
    const path = `${this.directory}/${name}`;
    if (this.FS.analyzePath(path).exists) this.FS.unlink(path);
    if (bytes) this.FS.writeFile(path, bytes);
  }

  // After a run: the log as the run left it, kept and offered.
  keepLog() {
    const path = `${this.directory}/${LOG_NAME}`;
    const log = this.FS.analyzePath(path).exists ? this.FS.readFile(path) : null;
    if (log) keepLog(log);
    this.offerLog(log);
  }

  offerLog(bytes) {
    const { box, link } = this.offer;
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    if (!bytes || bytes.length === 0) {
      box.hidden = true;
      return;
    }
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    box.hidden = false;
  }
}

// The log's bytes in storage, one character each.
function loadLog() {
  try {
    const kept = localStorage.getItem(LOG_KEY);
    if (kept === null) return null;
    const bytes = new Uint8Array(kept.length);
    for (let i = 0; i < kept.length; i++) bytes[i] = kept.charCodeAt(i) & 255;
    return bytes;
  } catch (e) {
    return null;
  }
}

function keepLog(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  try {
    localStorage.setItem(LOG_KEY, text);
  } catch (e) {
    console.warn('runa: the log could not be kept in the browser', e);
  }
}
