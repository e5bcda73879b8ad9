// The program's print jobs on paper: each job, set in a monospaced font,
// through the browser's print dialog, one after the other; a browser
// without a print dialog saves each as a text file instead.
export class Printer {
  constructor(sheet) {
    this.sheet = sheet;
    this.jobs = [];
    this.printing = false;
    this.printed = 0;
  }

  // `text`: the job in UTF-8, CR LF line ends.
  print(text) {
    this.jobs.push(text.replace(/\r\n/g, '\n'));
    if (!this.printing) setTimeout(() => this.next(), 0);
    this.printing = true;
  }

  next() {
    const text = this.jobs.shift();
    if (text === undefined) {
      this.printing = false;
      return;
    }
    this.printed++;
    this.sheet.textContent = text;
    if (typeof window.print === 'function') window.print();
    else download(new Blob([text], { type: 'text/plain;charset=utf-8' }), `runa-print-${this.printed}.txt`);
    setTimeout(() => this.next(), 0);
  }
}

export function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
