// The PC's speaker through Web Audio. The browser lets sound out only
// after the person has done something on the page (until then the speaker
// is silent); a running audio context costs processor time, so it is
// suspended whenever nothing sounds.
const activated = () => !navigator.userActivation || navigator.userActivation.hasBeenActive;

export class Speaker {
  constructor() {
    this.context = null;
    this.end = 0;
    this.idle = 0;
  }

  allow() {
    if (this.context || !activated()) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    this.context = new Context();
    this.context.suspend();
  }

  // A square wave, as the PC's speaker gives; tones follow each other.
  play(frequency, seconds) {
    this.allow();
    const audio = this.context;
    if (!audio || !(seconds > 0)) return;
    if (audio.state !== 'running') audio.resume().catch(() => {});
    const start = Math.max(audio.currentTime, this.end);
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = Math.min(frequency, audio.sampleRate / 2);
    gain.gain.value = 0.06;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(start);
    oscillator.stop(start + seconds);
    this.end = start + seconds;
    clearTimeout(this.idle);
    this.idle = setTimeout(() => {
      if (audio.currentTime >= this.end) audio.suspend();
    }, (this.end - audio.currentTime) * 1000 + 200);
  }

  // The PC's beep: 800 Hz for a quarter of a second.
  beep() {
    this.play(800, 0.25);
  }
}
