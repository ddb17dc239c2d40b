// SPDX-License-Identifier: MIT
// One SDK client session against the program's server: node client.js PORT SCENARIO.
// It prints what it saw as one line of JSON and ends with 0, or prints the error and ends
// with 1.
const { Client } = require("openrgb-sdk");

const [port, scenario] = process.argv.slice(2);
const red = { red: 255, green: 0, blue: 0 };
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

async function run() {
    const client = new Client("varok test", Number(port), "127.0.0.1");
    await client.connect();
    const seen = { protocol: client.protocolVersion, count: await client.getControllerCount() };
    const device = await client.getControllerData(0);
    seen.name = device.name;
    seen.type = device.type;
    seen.zones = device.zones.map((z) => `${z.name}:${z.ledsCount}`);
    seen.modes = device.modes.map((m) => m.name);
    if (scenario === "red") {
        client.updateZoneLeds(0, 0, [red]);
    } else if (scenario === "stages") {
        const stages = [];
        for (let i = 0; i < 8; ++i) stages.push({ red: 10 * i, green: 100, blue: 200 });
        client.updateZoneLeds(0, 1, stages);
    } else if (scenario === "mode") {
        await client.updateMode(0, "breathing");
    } else if (scenario === "burst") {
        // 100 colours in a second, as an effects engine sends them; the last is blue. A loaded
        // machine stretches the second: how long it took is told with the result.
        const start = Date.now();
        for (let i = 0; i < 100; ++i) {
            const last = i === 99;
            client.updateLeds(0, [{ red: last ? 0 : i, green: last ? 0 : 2 * i, blue: 255 }]);
            await pause(10);
        }
        seen.burstMs = Date.now() - start;
    }
    // Read back: the server has taken every packet sent before this answer.
    const after = await client.getControllerData(0);
    seen.activeMode = after.activeMode;
    seen.logo = after.colors[0];
    client.disconnect();
    console.log(JSON.stringify(seen));
}

run().then(
    () => process.exit(0),
    (error) => {
        console.log(`error: ${error}`);
        process.exit(1);
    },
);
