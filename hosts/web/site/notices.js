// What the page says beside the screen, in Russian: a data file the
// server did not send, a log the browser could not keep, storage the
// browser does not allow, a new version kept for the next visit. Each kind
// is said once, where it can be acted on.
import { download } from './printer.js';

const REASONS = {
  full: 'в хранилище браузера для этого сайта не осталось места',
  blocked: 'браузер не разрешает этому сайту хранить данные',
};

export class Notices {
  constructor(box) {
    this.box = box;
  }

  // One notice of a kind, replacing an earlier one of that kind.
  say(kind, lines, action) {
    this.clear(kind);
    const notice = document.createElement('div');
    notice.className = 'notice';
    notice.dataset.kind = kind;
    notice.setAttribute('role', 'status');
    for (const line of lines) {
      const p = document.createElement('p');
      p.textContent = line;
      notice.appendChild(p);
    }
    if (action) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = action.label;
      button.addEventListener('click', action.run);
      notice.appendChild(button);
    }
    this.box.appendChild(notice);
    return notice;
  }

  clear(kind) {
    for (const old of this.box.querySelectorAll(`[data-kind="${kind}"]`)) old.remove();
  }

  // Each data file the server failed to send, named; the program goes on
  // without it, as the PC would with the file missing.
  watchData(data) {
    this.clear('data');
    const missing = [];
    for (const [name, arrived] of data)
      arrived.then(({ failure }) => {
        if (!failure) return;
        missing.push(failure.message);
        this.say('data', [
          `Не загружены данные программы: ${missing.join('; ')}.`,
          'Программа работает без них, как с пустым файлом: темы и справка будут пусты.',
        ], { label: 'Перезагрузить страницу', run: () => location.reload() });
      });
  }

  storageBlocked() {
    if (this.box.querySelector('[data-kind="storage"]')) return;
    this.say('storage', [
      'Браузер не разрешает этому сайту хранить данные: журнал ошибок не сохраняется, а без сети страница не откроется.',
    ]);
  }

  noOfflineCopy(error) {
    if (error && error.name === 'SecurityError') this.storageBlocked();
  }

  // The log as it stands with the record the program just wrote, offered
  // as the file it would have been on the PC.
  logNotKept(reason, bytes, name) {
    const blob = new Blob([bytes], { type: 'application/octet-stream' });
    this.say('log', [
      `Журнал ошибок не сохранён: ${REASONS[reason]}.`,
      `Сохраните его файлом (${name}), чтобы запись об ошибке не пропала.`,
    ], { label: `Сохранить ${name}`, run: () => download(blob, name) });
  }

  newVersion() {
    this.say('version', ['Загружена новая версия программы: она откроется при следующем посещении.'], {
      label: 'Открыть её сейчас',
      run: () => location.reload(),
    });
  }
}
