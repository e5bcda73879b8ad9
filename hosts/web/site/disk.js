// The PC's disk in the program's memory: the data files as they arrive
// from the site (a file the program opens before it has come is waited
// for), and the log, kept in the browser's storage for this copy of the
// site alone. Copies of the page in several tabs take turns at the log:
// each reads it afresh under a lock, appends, and writes it back before
// letting go, so no record is lost; one that cannot be kept is said on the
// page and offered for download.
export class Disk {
  constructor(FS, directory, { facts, notices, link, box }) {
    Object.assign(this, { FS, directory, facts, notices, link, box });
    this.logName = facts.log;
    // One log per copy of the site, by its path.
    this.key = `${facts.log} ${new URL('./', location.href).pathname}`;
    this.arrivals = new Map();
    this.release = null;
    this.blocked = null;
  }

  path(name) {
    return `${this.directory}/${name}`;
  }

  // A new run: the data files laid out as each arrives (one the site
  // failed to send stays missing, and the program meets it as it would on
  // the PC), and the log as storage has it offered.
  layOut(data) {
    if (!this.FS.analyzePath(this.directory).exists) this.FS.mkdir(this.directory);
    this.arrivals.clear();
    for (const [name, arrived] of data) {
      this.remove(name);
      this.arrivals.set(
        name,
        arrived.then(({ bytes }) => {
          if (bytes) this.FS.writeFile(this.path(name), bytes);
        }),
      );
    }
    // Storage is slow to open the first time: the log is offered once
    // the program has begun, unless the program has it open by then.
    setTimeout(() => {
      if (!this.release) this.offerLog(this.stored().bytes);
    }, 0);
  }

  // Once every data file of the run has come (or failed to).
  allArrived() {
    return Promise.all(this.arrivals.values()).then(() => {
      this.standardStreams();
      return this.directory;
    });
  }

  remove(name) {
    if (this.FS.analyzePath(this.path(name)).exists) this.FS.unlink(this.path(name));
  }

  // The program's standard streams, which the glue is told to leave for
  // later (the program reads and writes none of them, and the opening
  // picture comes sooner without): set up once the first frame is out, and
  // at the latest before the program or the search opens its first file,
  // so that they are 0, 1 and 2 as ever.
  standardStreams() {
    if (!this.FS.init.initialized) this.FS.init();
  }

  // Before the program opens a file; the run-time error that stops it, or 0.
  async opening(name, appending) {
    this.standardStreams();
    if (appending) return this.openLog();
    const arrival = this.arrivals.get(name);
    if (arrival) {
      // For those who watch the page (its tests): the program waits for a
      // file still coming.
      document.body.dataset.waiting = 'file';
      await arrival;
      delete document.body.dataset.waiting;
    }
    return 0;
  }

  // The log, brought up to date from storage and held until it is closed.
  async openLog() {
    this.release = await lock(this.key);
    const { bytes, blocked } = this.stored();
    this.blocked = blocked;
    this.remove(this.logName);
    if (bytes) this.FS.writeFile(this.path(this.logName), bytes);
    return 0;
  }

  // The log as the program left it, kept; 61 when storage has no room, 70
  // when the browser allows the site none.
  async closedAppended() {
    const path = this.path(this.logName);
    const bytes = this.FS.analyzePath(path).exists ? this.FS.readFile(path) : new Uint8Array(0);
    let failed = this.blocked ? 70 : 0;
    if (!failed) {
      try {
        localStorage.setItem(this.key, asText(bytes));
        // The one log that earlier versions kept for every copy on the
        // origin is this copy's now.
        if (this.tookShared) localStorage.removeItem(this.logName);
      } catch (e) {
        failed = e && e.name === 'SecurityError' ? 70 : 61;
      }
    }
    this.tookShared = false;
    this.letGo();
    if (failed) this.notices.logNotKept(failed === 61 ? 'full' : 'blocked', bytes, this.logName);
    this.offerLog(bytes);
    return failed;
  }

  letGo() {
    if (this.release) this.release();
    this.release = null;
  }

  // After a run: a lock the run still held is let go, the log offered.
  ended() {
    this.letGo();
    this.offerLog(this.stored().bytes);
  }

  // The log's bytes in storage, and why storage could not be read.
  stored() {
    try {
      let kept = localStorage.getItem(this.key);
      this.tookShared = false;
      if (kept === null) {
        kept = localStorage.getItem(this.logName);
        this.tookShared = kept !== null;
      }
      return { bytes: kept === null ? null : asBytes(kept), blocked: null };
    } catch (e) {
      this.notices.storageBlocked();
      return { bytes: null, blocked: e };
    }
  }

  offerLog(bytes) {
    if (this.link.href.startsWith('blob:')) URL.revokeObjectURL(this.link.href);
    if (!bytes || bytes.length === 0) {
      this.box.hidden = true;
      return;
    }
    this.link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    this.link.download = this.logName;
    this.link.textContent = `Журнал ошибок ${this.logName}`;
    this.box.hidden = false;
  }
}

// Held until the returned function is called, by one copy of the page at a
// time, where the browser has locks (a browser that allows the site no
// storage allows it no locks either: there is nothing to share then).
function lock(name) {
  if (!navigator.locks) return Promise.resolve(() => {});
  return new Promise((resolve) => {
    navigator.locks
      .request(name, () => new Promise((release) => resolve(release)))
      .catch(() => resolve(() => {}));
  });
}

// The log's bytes in storage, one character each.
function asBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 255;
  return bytes;
}

function asText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  return text;
}
