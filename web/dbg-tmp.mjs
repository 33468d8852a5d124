import * as h from './tests/harness.mjs';
const server = await h.serve([h.site]);
const browser = await h.launch();
const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
page.on('pageerror', (e) => console.log('ERR', String(e), e.stack));
await page.goto(server.url + 'explorer.html?vert=32&horiz=40');
await page.waitForFunction(() => window.zelcaExplorer && window.zelcaExplorer.ready);
console.log(await page.evaluate(() => { window.zelcaExplorer.openText('x = 2, y = 50\no$49$bo!\n', 'tall.rle'); return document.getElementById('status').textContent; }));
await browser.close(); await server.close();
