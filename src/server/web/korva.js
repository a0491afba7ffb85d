// The participant's page: the rating display of the desktop program in a browser. Every answer goes into
// the page's storage before it is sent, and is sent again, in order, until the server acknowledges it,
// so that neither a lost connection nor a reload loses one. The server says where the case stands; the
// page continues there.
'use strict';

(() => {
    const PauseMs = 500; // the thumb stays on the track this long, as on the desktop
    const MaxTimeMs = 86400000; // a longer answer keeps its value but no time
    const Practice = { concept: 'Lorinde', left: 'LUSTIG', right: 'TRAURIG' };

    const $ = (id) => document.getElementById(id);
    const token = location.pathname.split('/').pop() || '';
    const api = '/api/r/' + encodeURIComponent(token);
    const storageKey = 'korva-antworten-' + token;

    let scales = [];
    let concepts = [];
    let position = null; // the item due next here: {concept, scale}, or null when every item is answered
    let practice = false; // the practice item is on screen
    let paused = true; // no answer is taken: before the start, during the pause, after the end
    let shownAt = null; // performance.now() when the item on screen appeared
    let pressed = false;
    let sending = false;
    let retryMs = 500;
    let retryTimer = null;
    let failing = false;

    // The answers not yet acknowledged, oldest first. Without storage (a private window that refuses
    // it) they are kept in memory only.
    let memoryQueue = [];
    function loadQueue() {
        try {
            const q = JSON.parse(localStorage.getItem(storageKey) || '[]');
            return Array.isArray(q) ? q : [];
        } catch (e) {
            return memoryQueue;
        }
    }
    function saveQueue(q) {
        memoryQueue = q;
        try {
            if (q.length === 0) {
                localStorage.removeItem(storageKey);
            } else {
                localStorage.setItem(storageKey, JSON.stringify(q));
            }
        } catch (e) {
            // memory only
        }
    }

    function newId() {
        const bytes = new Uint8Array(16);
        crypto.getRandomValues(bytes);
        return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
    }

    // As the desktop: 100 × x ÷ width, halves to even, limited to 0..100.
    function roundHalfEven(v) {
        const f = Math.floor(v);
        const d = v - f;
        if (d > 0.5) return f + 1;
        if (d < 0.5) return f;
        return f % 2 === 0 ? f : f + 1;
    }
    function valueAt(x, width) {
        if (!(width > 0)) return 0;
        return Math.min(100, Math.max(0, roundHalfEven(100 * (x / width))));
    }

    function advance(item) {
        let concept = item.concept;
        let scale = item.scale + 1;
        if (scale > scales.length) {
            concept += 1;
            scale = 1;
        }
        return concept > concepts.length ? null : { concept, scale };
    }
    function same(a, b) {
        return a && b && a.concept === b.concept && a.scale === b.scale;
    }

    function showProblem(text) {
        $('problem-text').textContent = text;
        $('problem').hidden = false;
    }

    function setPoles(left, right) {
        if (left === '' && right === '') return; // as the desktop: the previous poles stay
        $('left').textContent = left;
        $('right').textContent = right;
    }

    function drawPractice() {
        $('concept').textContent = Practice.concept;
        setPoles(Practice.left, Practice.right);
        $('counter').hidden = true;
        $('track').dataset.item = 'practice';
    }

    function drawItem(item) {
        $('concept').textContent = concepts[item.concept - 1];
        const poles = scales[item.scale - 1];
        setPoles(poles[0], poles[1]);
        $('counter').textContent = item.concept + ' / ' + item.scale;
        $('counter').hidden = false;
        $('track').dataset.item = item.concept + '/' + item.scale;
    }

    function showDone() {
        paused = true;
        $('track').dataset.item = 'done';
        $('done').hidden = false;
        updateSaving();
    }

    function updateSaving() {
        const waiting = loadQueue().length;
        const done = $('done');
        if (waiting === 0) {
            $('saving').textContent = 'Alle Antworten sind gespeichert.';
            done.dataset.saved = 'true';
            $('sending').textContent = '';
        } else {
            $('saving').textContent = 'Die letzten Antworten werden noch gesendet …';
            done.dataset.saved = 'false';
        }
    }

    // The next item (or the end) appears: its time starts now.
    function present() {
        $('thumb').hidden = true;
        if (position === null) {
            showDone();
            return;
        }
        drawItem(position);
        shownAt = performance.now();
        $('track').dataset.shownAt = String(shownAt); // for tools and tests: when the item appeared
        paused = false;
    }

    function release(clientX) {
        if (paused) return;
        const track = $('track');
        const box = track.getBoundingClientRect();
        const x = clientX - box.left;
        const value = valueAt(x, box.width);
        const now = performance.now();
        paused = true;
        if (practice) {
            practice = false; // not stored
        } else {
            const ms = shownAt === null ? null : Math.round(now - shownAt);
            const queue = loadQueue();
            queue.push({
                concept: position.concept,
                scale: position.scale,
                value,
                ms: ms !== null && ms >= 0 && ms <= MaxTimeMs ? ms : null,
                id: newId(),
            });
            saveQueue(queue);
            position = advance(position);
            send();
        }
        const thumb = $('thumb');
        thumb.style.left = Math.min(Math.max(x, 4), box.width - 4) + 'px';
        thumb.hidden = false;
        track.dataset.item = '';
        setTimeout(present, PauseMs);
    }

    function scheduleRetry(ms) {
        if (retryTimer !== null) return;
        retryTimer = setTimeout(() => {
            retryTimer = null;
            send();
        }, ms);
    }

    function failed(retryAfterSeconds) {
        sending = false;
        failing = true;
        $('sending').textContent =
            'Keine Verbindung zum Server. Ihre Antworten sind hier gespeichert und werden gesendet, sobald es geht.';
        const wait = retryAfterSeconds > 0 ? retryAfterSeconds * 1000 : retryMs;
        retryMs = Math.min(retryMs * 2, 10000);
        scheduleRetry(wait);
    }

    // Sends the oldest unacknowledged answer, then the next, until none is left.
    async function send() {
        if (sending) return;
        const queue = loadQueue();
        if (queue.length === 0) {
            if (!$('done').hidden) updateSaving();
            return;
        }
        sending = true;
        const answer = queue[0];
        let response;
        try {
            response = await fetch(api + '/answers', {
                method: 'POST',
                headers: { 'Content-Type': 'application/json' },
                body: JSON.stringify(answer),
                cache: 'no-store',
                credentials: 'omit',
                referrerPolicy: 'no-referrer',
            });
        } catch (e) {
            failed(0);
            return;
        }
        let body = null;
        try {
            body = await response.json();
        } catch (e) {
            body = null;
        }
        const status = response.status;
        if (status === 404) {
            sending = false;
            paused = true;
            showProblem('Dieser Link ist ungültig oder nicht mehr gültig.');
            return;
        }
        if (status === 429 || status >= 500) {
            failed(Number(response.headers.get('Retry-After')) || 0);
            return;
        }
        // Acknowledged (200), or refused for good (409: the server stands elsewhere; 4xx: malformed):
        // either way this answer leaves the queue.
        saveQueue(loadQueue().filter((a) => a.id !== answer.id));
        sending = false;
        retryMs = 500;
        if (failing) {
            failing = false;
            $('sending').textContent = '';
        }
        if (status === 409 && body) {
            await resync();
        }
        send();
    }

    // Where the case stands: the server's next item, moved on by the answers still waiting here.
    function reconcile(state) {
        scales = state.scales;
        concepts = state.concepts;
        let item = state.next ? { concept: state.next.concept, scale: state.next.scale } : null;
        for (const a of loadQueue()) {
            if (item !== null && same(a, item)) item = advance(item);
        }
        return item;
    }

    async function fetchState() {
        for (let wait = 500; ; wait = Math.min(wait * 2, 10000)) {
            try {
                const response = await fetch(api, { cache: 'no-store', credentials: 'omit' });
                if (response.status === 404) return null;
                if (response.ok) return await response.json();
            } catch (e) {
                // offline: try again
            }
            $('sending').textContent = 'Keine Verbindung zum Server. Es wird weiter versucht …';
            await new Promise((r) => setTimeout(r, wait));
        }
    }

    async function resync() {
        const state = await fetchState();
        if (state === null) return;
        const item = reconcile(state);
        if (!same(item, position) && !practice) {
            position = item;
            if (!paused || position === null) present();
        }
    }

    function listen() {
        const track = $('track');
        track.addEventListener('pointerdown', (e) => {
            pressed = true;
            try {
                track.setPointerCapture(e.pointerId);
            } catch (err) {
                // the release still reaches the track when it happens over it
            }
            e.preventDefault();
        });
        // A release counts wherever the pointer then is, as on the desktop.
        track.addEventListener('pointerup', (e) => {
            if (!pressed) return;
            pressed = false;
            release(e.clientX);
        });
        track.addEventListener('pointercancel', () => {
            pressed = false;
        });
        track.addEventListener('contextmenu', (e) => e.preventDefault());
        $('start').addEventListener('click', () => {
            $('instruction').hidden = true;
            paused = false;
        });
        window.addEventListener('online', () => send());
    }

    async function start() {
        listen();
        const state = await fetchState();
        $('sending').textContent = '';
        if (state === null) {
            showProblem('Dieser Link ist ungültig oder nicht mehr gültig.');
            return;
        }
        position = reconcile(state);
        $('display').hidden = false;
        send();
        if (position === null) {
            showDone();
        } else if (state.answered === 0 && loadQueue().length === 0) {
            // A new case: the practice item behind the instruction, as on the desktop.
            practice = true;
            drawPractice();
            $('instruction').hidden = false;
            $('start').focus();
        } else {
            // A case under way goes on at its item, without the practice item.
            present();
        }
    }

    document.addEventListener('DOMContentLoaded', start);
})();
