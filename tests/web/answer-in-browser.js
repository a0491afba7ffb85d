// The participant's page in a real browser: Debian's chromium, driven by puppeteer-core, answers a whole
// 13 x 13 invitation by mouse (reloading in the middle) and part of another by touch, against
// `korva serve` on 127.0.0.1. Then the case files must hold every value as clicked and, for every
// item, a response time within 50 ms of the scripted pause before the click.
//
//   node tests/web/answer-in-browser.js KORVA_EXECUTABLE
'use strict';

const { spawn, execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const korva = process.argv[2];
const chromium = process.env.KORVA_CHROMIUM || '/usr/bin/chromium';
const PauseMs = 500;
const ToleranceMs = 50;

let failures = 0;
function check(ok, what) {
    if (!ok) {
        failures += 1;
        console.error('FEHLER: ' + what);
    }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
    return new Promise((resolve, reject) => {
        const s = net.createServer();
        s.listen(0, '127.0.0.1', () => {
            const port = s.address().port;
            s.close(() => resolve(port));
        });
        s.on('error', reject);
    });
}

function startServer(folder, port) {
    const child = spawn(korva, ['serve', folder, '--listen', '127.0.0.1:' + port], { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stderr.on('data', (d) => process.stderr.write(d));
    return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('korva serve did not start')), 15000);
        child.stdout.on('data', (d) => {
            output += d;
            if (output.includes('Korva nimmt Antworten an: http://127.0.0.1:' + port)) {
                clearTimeout(timer);
                resolve(child);
            }
        });
        child.on('exit', (code) => reject(new Error('korva serve ended with ' + code)));
    });
}

function caseOf(folder, link) {
    const token = link.split('/').pop();
    const hash = crypto.createHash('sha256').update(token).digest('hex');
    for (const name of fs.readdirSync(folder).filter((n) => n.endsWith('.sed'))) {
        const c = JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8'));
        if (c.tokenSha256 === hash) return c;
    }
    return null;
}

function roundHalfEven(v) {
    const f = Math.floor(v);
    const d = v - f;
    if (d > 0.5) return f + 1;
    if (d < 0.5) return f;
    return f % 2 === 0 ? f : f + 1;
}

// Waits until the item (or 'practice') is on screen, as the page marks it; returns when it appeared
// there by the page's own clock (performance.now), so that neither a late look nor the way back
// counts. Every pause is timed on that clock too: the page's monotonic clock and this process's time
// of day drift apart on a busy or paused machine, by a millisecond a second and more.
async function itemOnScreen(page, item) {
    try {
        const handle = await page.waitForFunction((want) => {
            const t = document.getElementById('track');
            const shown = Number(t.dataset.shownAt || performance.now());
            return t.dataset.item === want && { at: shown };
        }, { polling: 'mutation', timeout: 20000 }, item);
        return (await handle.jsonValue()).at;
    } catch (e) {
        const shown = await page.$eval('#track', (t) => t.dataset.item);
        throw new Error(`waiting for item ${item}, the page shows ${shown}`);
    }
}

async function trackBox(page) {
    return page.$eval('#track', (t) => {
        const r = t.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
}

// The page's clock now.
async function pageNow(page) {
    return page.evaluate(() => performance.now());
}

// Waits until the page's clock reaches `until`.
async function sleepUntil(page, until) {
    await page.evaluate((t) => new Promise((r) => setTimeout(r, Math.max(0, t - performance.now()))), until);
}

// Answers items by mouse until `stopAfter` answers (or the end); returns the scripted answers.
async function answerByMouse(page, start, stopAfter, expected) {
    const box = await trackBox(page);
    const y = box.top + box.height / 2;
    let item = start;
    for (let k = 0; item !== null && k < stopAfter; k += 1) {
        const key = item.concept + '/' + item.scale;
        const appeared = await itemOnScreen(page, key);
        const n = (item.concept - 1) * 13 + item.scale;
        const pause = 80 + ((n * 53) % 220); // the scripted time the participant takes
        // Inside the track: its right edge belongs to the page beside it.
        let xRel = Math.min(box.width - 1, Math.round((box.width * ((n * 37) % 101)) / 100));
        // Pressed at once; the release, which answers, comes after the scripted pause.
        await page.mouse.move(box.left + xRel, y);
        await page.mouse.down();
        await sleepUntil(page, appeared + pause);
        if (n === 17) {
            // Released beyond the track's left end: 0, as on the desktop.
            await page.mouse.move(box.left - 40, y);
            xRel = -40;
        }
        const releasing = await pageNow(page);
        await page.mouse.up();
        const released = await pageNow(page);
        expected.set(key, {
            value: Math.min(100, Math.max(0, roundHalfEven(100 * (xRel / box.width)))),
            pause,
            // When this machine is too busy to release on time, the page must still time what happened.
            late: released - appeared > pause + 40 ? [releasing - appeared, released - appeared] : null,
        });
        item = item.scale < 13 ? { concept: item.concept, scale: item.scale + 1 }
            : item.concept < 13 ? { concept: item.concept + 1, scale: 1 } : null;
    }
    return item;
}

async function main() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korva-browser-'));
    const port = await freePort();
    const server = await startServer(folder, port);
    const serverExit = new Promise((r) => server.on('exit', (c) => r(c)));
    const links = execFileSync(korva, ['invite', folder, '--count', '2', '--name', 'Anna Test',
        '--base-url', 'http://127.0.0.1:' + port]).toString().trim().split('\n');
    check(links.length === 2, 'korva invite prints two links');

    const browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
    });
    try {
        // A whole case by mouse, with a reload in the middle.
        const page = await browser.newPage();
        await page.setViewport({ width: 1280, height: 800 });
        await page.goto(links[0]);
        await page.waitForSelector('#start', { visible: true });
        check(await page.$eval('#concept', (e) => e.textContent) === 'Lorinde', 'the practice item first');
        check(!(await page.content()).includes('Anna Test'), 'the page never names the participant');
        await page.click('#start');
        const box = await trackBox(page);
        await itemOnScreen(page, 'practice');
        await page.mouse.click(box.left + box.width / 2, box.top + box.height / 2);
        const expected = new Map();
        let item = await answerByMouse(page, { concept: 1, scale: 1 }, 80, expected);
        // The last answers may still be waiting in the page: a reload sends them and goes on.
        await page.reload();
        check(await page.$eval('#instruction', (e) => e.hidden), 'no instruction after a reload');
        item = await answerByMouse(page, item, 1000, expected);
        await page.waitForSelector('#done[data-saved="true"]', { visible: true, timeout: 30000 });
        check(await page.$eval('#done', (e) => e.textContent.includes('Sie haben das Semantische Differential beendet.')),
            'the closing text');

        // Part of a case by touch, on a phone.
        const phone = await browser.newPage();
        await phone.emulate({
            viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
            userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
        });
        await phone.goto(links[1]);
        await phone.waitForSelector('#start', { visible: true });
        await phone.tap('#start');
        const pbox = await trackBox(phone);
        await itemOnScreen(phone, 'practice');
        await phone.touchscreen.tap(pbox.left + 10, pbox.top + pbox.height / 2);
        const touched = [];
        for (let s = 1; s <= 13; s += 1) {
            const appeared = await itemOnScreen(phone, '1/' + s);
            const xRel = Math.min(pbox.width - 1, Math.round((pbox.width * (s * 7)) / 100));
            await sleepUntil(phone, appeared + 150);
            await phone.touchscreen.tap(pbox.left + xRel, pbox.top + pbox.height / 2);
            touched.push(roundHalfEven(100 * (xRel / pbox.width)));
        }
        await itemOnScreen(phone, '2/1');
        await phone.waitForFunction(() => !localStorage.length, { timeout: 20000 });

        const whole = caseOf(folder, links[0]);
        check(whole && whole.complete === true, 'the case answered by mouse is complete');
        let timed = 0;
        let late = 0;
        for (let c = 1; c <= 13; c += 1) {
            for (let s = 1; s <= 13; s += 1) {
                const want = expected.get(c + '/' + s);
                const value = whole.ratings[c - 1][s - 1];
                const ms = whole.responseTimes[c - 1][s - 1];
                check(value === want.value, `item ${c}/${s}: value ${value}, clicked ${want.value}`);
                if (want.late === null) {
                    check(ms !== null && Math.abs(ms - want.pause) <= ToleranceMs,
                        `item ${c}/${s}: time ${ms} ms, paused ${want.pause} ms`);
                } else {
                    late += 1;
                    check(ms !== null && ms >= want.late[0] - ToleranceMs && ms <= want.late[1] + ToleranceMs,
                        `item ${c}/${s}: time ${ms} ms, released late after ${want.late[0]}..${want.late[1]} ms`);
                }
                timed += ms !== null ? 1 : 0;
            }
        }
        check(new Set(whole.answerIds.flat()).size === 169, 'every answer stored once, with its own id');
        const part = caseOf(folder, links[1]);
        check(part.complete === false && part.curConcept === 2 && part.curScale === 1, 'the touched case stands at 2/1');
        touched.forEach((v, i) => check(part.ratings[0][i] === v, `touch ${i + 1}: ${part.ratings[0][i]}, tapped ${v}`));
        check(late <= 84, `${late} of 169 releases came late: this machine is too busy for the timing check`);
        console.log(`${timed} Zeiten, ${expected.size} Antworten per Maus, ${touched.length} per Berührung; ` +
            `${late} Freigaben verspätet (Rechner ausgelastet), mit der tatsächlichen Zeit geprüft`);
    } finally {
        await browser.close();
        server.kill('SIGTERM');
    }
    const code = await serverExit;
    check(code === 0, 'korva serve ends with 0 on SIGTERM, not ' + code);
    fs.rmSync(folder, { recursive: true, force: true });
    console.log(failures === 0 ? '1 passed, 0 failed' : '0 passed, 1 failed');
    process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
