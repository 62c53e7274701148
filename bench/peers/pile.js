// Steps the 300-brick pile of bench/physics_bench.cpp in other 2D engines.
//   node pile.js PILE.json [rounds]
// PILE.json comes from `bench_physics_bench --dump-pile=PILE.json`, so every
// engine builds the same bodies from the same convex pieces. Prints one JSON
// line: the median milliseconds for all the steps, per engine.
'use strict';
const fs = require('fs');

const pile = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const rounds = Math.max(1, parseInt(process.argv[3] || '5', 10));

function area(pts) {
  let a = 0;
  for (let i = 0; i < pts.length; i++) {
    const [x0, y0] = pts[i];
    const [x1, y1] = pts[(i + 1) % pts.length];
    a += x0 * y1 - x1 * y0;
  }
  return Math.abs(a) / 2;
}

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function time(fn) {
  const t0 = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

// ---- planck.js (JavaScript) ---------------------------------------------------
function planckRun() {
  const planck = require('planck');
  const world = new planck.World({ gravity: planck.Vec2(0, -9.81), continuousPhysics: pile.continuous });
  for (const s of pile.statics) {
    const wall = world.createBody({ position: planck.Vec2(s.x, s.y) });
    wall.createFixture(planck.Box(s.halfWidth, s.halfHeight), { friction: pile.friction });
  }
  for (const b of pile.bricks) {
    const body = world.createBody({
      type: 'dynamic', position: planck.Vec2(b.x, b.y), angle: b.angle, angularDamping: pile.angularDamping,
    });
    const total = b.pieces.reduce((s, p) => s + area(p), 0);
    for (const p of b.pieces) {
      body.createFixture(planck.Polygon(p.map(([x, y]) => planck.Vec2(x, y))), {
        density: 1 / total, friction: pile.friction,
      });
    }
  }
  return time(() => {
    for (let i = 0; i < pile.steps; i++) world.step(pile.dt, 8, 3);
  });
}

// ---- box2d-wasm (Box2D 2.4 compiled to WebAssembly) ---------------------------
async function box2dWasmFactory() {
  const Box2DFactory = require('box2d-wasm');
  // Hand the module its binary: its own loader fetches a file path, which
  // Node's fetch refuses. The SIMD build, as the package picks when it can.
  const path = require('path');
  const dir = path.dirname(require.resolve('box2d-wasm'));
  const simd = WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
    10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]));
  const wasmBinary = fs.readFileSync(path.join(dir, simd ? 'Box2D.simd.wasm' : 'Box2D.wasm'));
  return Box2DFactory({ wasmBinary });
}

function box2dWasmRun(B) {
  const world = new B.b2World(new B.b2Vec2(0, -9.81));
  world.SetContinuousPhysics(pile.continuous);
  for (const s of pile.statics) {
    const fd = new B.b2BodyDef();
    fd.set_position(new B.b2Vec2(s.x, s.y));
    const wall = world.CreateBody(fd);
    const box = new B.b2PolygonShape();
    box.SetAsBox(s.halfWidth, s.halfHeight);
    const ffd = new B.b2FixtureDef();
    ffd.set_shape(box);
    ffd.set_friction(pile.friction);
    wall.CreateFixture(ffd);
  }
  const buf = B._malloc(8 * 8 * 2);
  for (const b of pile.bricks) {
    const bd = new B.b2BodyDef();
    bd.set_type(B.b2_dynamicBody);
    bd.set_position(new B.b2Vec2(b.x, b.y));
    bd.set_angle(b.angle);
    bd.set_angularDamping(pile.angularDamping);
    const body = world.CreateBody(bd);
    const total = b.pieces.reduce((s, p) => s + area(p), 0);
    for (const p of b.pieces) {
      p.forEach(([x, y], k) => {
        B.HEAPF32[(buf >> 2) + 2 * k] = x;
        B.HEAPF32[(buf >> 2) + 2 * k + 1] = y;
      });
      const shape = new B.b2PolygonShape();
      shape.Set(B.wrapPointer(buf, B.b2Vec2), p.length);
      const d = new B.b2FixtureDef();
      d.set_shape(shape);
      d.set_density(1 / total);
      d.set_friction(pile.friction);
      body.CreateFixture(d);
      B.destroy(shape);
      B.destroy(d);
    }
    B.destroy(bd);
  }
  const ms = time(() => {
    for (let i = 0; i < pile.steps; i++) world.Step(pile.dt, 8, 3);
  });
  B._free(buf);
  B.destroy(world);
  return ms;
}

(async () => {
  const B = await box2dWasmFactory();
  const planckMs = [], wasmMs = [];
  planckRun();  // warm the JIT once
  for (let r = 0; r < rounds; r++) {
    planckMs.push(planckRun());
    wasmMs.push(box2dWasmRun(B));
  }
  console.log(JSON.stringify({
    bricks: pile.bricks.length, steps: pile.steps,
    planck_ms: median(planckMs), box2d_wasm_ms: median(wasmMs),
  }));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
