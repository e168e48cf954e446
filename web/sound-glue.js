// The sound half of the page's front end (WebAudio.cpp calls it): one AudioContext, made at
// once but suspended until the first touch, click or key, as browsers require; the sounds as
// AudioBuffers; the sound switch in the page's local storage.
Module.gameSound = (function () {
  'use strict';
  const SETTING = 'mintpress-sound';
  const AudioContextType = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
  let context = null;
  const buffers = [];
  let started = 0;

  function audio() {
    if (!context && AudioContextType) {
      try {
        context = new AudioContextType();
      } catch (error) {
        console.warn('no sound: ' + error);
        return null;
      }
      const unlock = function () {
        if (context.state !== 'running') context.resume();
      };
      for (const type of ['pointerdown', 'touchend', 'keydown'])
        window.addEventListener(type, unlock, { capture: true });
    }
    return context;
  }

  return {
    available: function () { return audio() !== null; },
    load: function (id, samples, rate) {
      const ctx = audio();
      if (!ctx || samples.length === 0) return;
      const buffer = ctx.createBuffer(1, samples.length, rate);
      const channel = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; i++) channel[i] = samples[i] / 32768;
      buffers[id] = buffer;
    },
    play: function (id) {
      const ctx = context;
      if (!ctx || ctx.state !== 'running' || !buffers[id]) return false;
      const source = ctx.createBufferSource();
      source.buffer = buffers[id];
      source.connect(ctx.destination);
      source.start();
      started++;
      return true;
    },
    // For the page's tests: how many sounds went to the speakers, and whether they may.
    started: function () { return started; },
    running: function () { return context !== null && context.state === 'running'; },
    soundOn: function () {
      try {
        return window.localStorage.getItem(SETTING) !== 'off';
      } catch (error) {
        return true;
      }
    },
    setSoundOn: function (on) {
      try {
        window.localStorage.setItem(SETTING, on ? 'on' : 'off');
      } catch (error) {
        // a browser without storage forgets the switch at the next visit
      }
    },
  };
})();
