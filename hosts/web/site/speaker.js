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
    // Tones asked for before there is a context, played once it is made.
    this.waiting = [];
  }

  allow() {
    if (this.context || !activated()) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    this.context = new Context();
    this.context.suspend();
  }

  // A square wave, as the PC's speaker gives; tones follow each other.
  // Making the audio context takes longer than a frame: the first tone
  // (the opening picture's, with its first frame) makes it once the frame
  // is out, and sounds from then.
  play(frequency, seconds) {
    if (!(seconds > 0)) return;
    if (this.context) {
      this.sound(frequency, seconds);
      return;
    }
    if (!activated()) return;
    this.waiting.push([frequency, seconds]);
    if (this.waiting.length > 1) return;
    setTimeout(() => {
      this.allow();
      const waiting = this.waiting;
      this.waiting = [];
      if (this.context) for (const [f, s] of waiting) this.sound(f, s);
    }, 0);
  }

  sound(frequency, seconds) {
    const audio = this.context;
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
