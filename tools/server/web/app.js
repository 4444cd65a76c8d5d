// TELMARO's web page: the search (through /api/v1/page, which gives the engine's answer with the
// thirteen strings of each record), copying a string, and the form that fills in its address
// from a postal code through the zipcloud-compatible /api/search.
"use strict";

const $ = (id) => document.getElementById(id);

// Copies text to the clipboard: the asynchronous API where the page is a secure context
// (https, or this machine), else a selected text area and the copy command, which plain http
// pages on the office network still allow.
async function copyText(text) {
  if (navigator.clipboard && window.isSecureContext) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch (e) {
      // fall through to the older way
    }
  }
  const area = document.createElement("textarea");
  area.value = text;
  area.setAttribute("readonly", "");
  area.className = "visually-hidden";
  const focused = document.activeElement;
  document.body.appendChild(area);
  area.select();
  let done = false;
  try {
    done = document.execCommand("copy");
  } catch (e) {
    done = false;
  }
  area.remove();
  if (focused && focused.focus) focused.focus();
  return done;
}

async function getJson(url) {
  const response = await fetch(url, { headers: { Accept: "application/json" } });
  let body = null;
  try {
    body = await response.json();
  } catch (e) {
    body = null;
  }
  if (!response.ok) {
    throw new Error(body && body.message ? body.message : "サーバーが答えませんでした（" + response.status + "）。");
  }
  return body;
}

function setStatus(element, text, isError) {
  element.textContent = text;
  element.classList.toggle("error", Boolean(isError));
}

// The edition in the header: "郵便番号データ 2026年5月26日版".
async function showEdition() {
  try {
    const info = await getJson("/api/v1/info");
    if (info.edition) {
      const [y, m, d] = info.edition.split("-").map(Number);
      $("edition").textContent = "郵便番号データ " + y + "年" + m + "月" + d + "日版";
    }
  } catch (e) {
    $("edition").textContent = "";
  }
}

// ---- the search ----

let records = [];

function candidateLabel(record) {
  const f = record.fields;
  let label = "〒" + f[1] + " " + f[4] + f[5];
  if (record.business) label += " " + record.business;
  else if (record.note) label += " " + record.note;
  return label;
}

function pick(index, moveFocus) {
  const buttons = $("candidates").querySelectorAll("button");
  buttons.forEach((b, i) => b.setAttribute("aria-current", i === index ? "true" : "false"));
  const record = records[index];
  const body = $("fields").querySelector("tbody");
  body.textContent = "";
  record.fields.forEach((text, i) => {
    const row = document.createElement("tr");
    const name = document.createElement("th");
    name.scope = "row";
    name.textContent = record.names[i];
    const value = document.createElement("td");
    value.className = "value";
    value.textContent = text;
    const cell = document.createElement("td");
    cell.className = "copy";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "コピー";
    button.setAttribute("aria-label", record.names[i] + "をコピー");
    button.dataset.field = String(i);
    button.disabled = text.trim() === "";
    button.addEventListener("click", async () => {
      const ok = await copyText(text);
      row.classList.add("copied");
      setTimeout(() => row.classList.remove("copied"), 500);
      setStatus($("status"), ok ? "「" + text + "」をコピーしました。" : "コピーできませんでした。文字列を選んでコピーしてください。", !ok);
    });
    cell.appendChild(button);
    row.append(name, value, cell);
    body.appendChild(row);
  });
  $("picked").hidden = false;
  if (moveFocus) {
    const first = body.querySelector("button:not([disabled])");
    if (first) first.focus();
  }
}

function showAnswer(page) {
  records = page.records;
  $("result").hidden = false;
  $("picked").hidden = true;
  const reading = page.answer.level !== "none" && page.reading ? "読み取り: " + page.reading : "";
  $("reading").textContent = reading;
  $("reading").hidden = reading === "";
  const reasons = $("reasons");
  reasons.textContent = "";
  page.reasons.forEach((text) => {
    const item = document.createElement("li");
    item.textContent = text;
    reasons.appendChild(item);
  });
  const list = $("candidates");
  list.textContent = "";
  records.forEach((record, i) => {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = candidateLabel(record);
    button.setAttribute("aria-current", "false");
    button.addEventListener("click", () => pick(i, true));
    item.appendChild(button);
    list.appendChild(item);
  });
  $("candidates-heading").hidden = records.length === 0;
  const more = $("more");
  more.hidden = page.total <= records.length;
  more.textContent = "ほかに " + (page.total - records.length) + " 件あります。文字列を詳しくしてください。";

  const decided = page.answer.code;
  if (records.length === 0) {
    setStatus($("status"), "見つかりませんでした。", false);
  } else if (decided && page.kind === "address") {
    pick(0, false);
    setStatus($("status"), "郵便番号 " + records[0].fields[1] + " に決まりました。" + (records.length > 1 ? "ほかに候補が " + (records.length - 1) + " 件あります。" : ""), false);
  } else if (records.length === 1) {
    pick(0, false);
    setStatus($("status"), "1件見つかりました。", false);
  } else {
    setStatus($("status"), page.total + " 件の候補があります。候補を選んでください。", false);
  }
}

async function search(event) {
  event.preventDefault();
  const text = $("q").value;
  if (text.trim() === "") {
    setStatus($("status"), "住所・郵便番号・カナのどれかを入れてください。", true);
    $("q").focus();
    return;
  }
  setStatus($("status"), "検索しています…", false);
  try {
    showAnswer(await getJson("/api/v1/page?q=" + encodeURIComponent(text)));
  } catch (e) {
    $("result").hidden = true;
    setStatus($("status"), e.message, true);
  }
}

// ---- the form-fill demo: this code is also what the page shows to copy ----

const demoCode = `// 郵便番号の欄（id="zip"）に7桁が入ったら、都道府県・市区町村・町域の欄を埋めます。
const TELMARO = "${location.origin}";  // telmaro-server のアドレス

async function fillAddress() {
  const code = document.getElementById("zip").value.replace(/[^0-9０-９]/g, "");
  if (code.length !== 7) return;
  const response = await fetch(TELMARO + "/api/search?zipcode=" + encodeURIComponent(code));
  const data = await response.json();
  if (data.status !== 200) { alert(data.message); return; }
  if (!data.results) { alert("この郵便番号の住所は見つかりませんでした。"); return; }
  const r = data.results[0];
  document.getElementById("pref").value = r.address1;  // 都道府県
  document.getElementById("city").value = r.address2;  // 市区町村
  document.getElementById("town").value = r.address3;  // 町域
}
document.getElementById("zip").addEventListener("input", fillAddress);`;

async function demoFill() {
  const raw = $("demo-zip").value;
  const code = raw.replace(/[^0-9０-９]/g, "");
  if (code.length !== 7) {
    if (raw.trim() !== "" && code.length > 7) setStatus($("demo-status"), "郵便番号は7桁です。", true);
    return false;
  }
  try {
    const data = await getJson("/api/search?zipcode=" + encodeURIComponent(code));
    if (data.status !== 200) {
      setStatus($("demo-status"), data.message, true);
      return false;
    }
    if (!data.results) {
      setStatus($("demo-status"), "この郵便番号の住所は見つかりませんでした。", true);
      return false;
    }
    const r = data.results[0];
    $("demo-pref").value = r.address1;
    $("demo-city").value = r.address2;
    $("demo-town").value = r.address3;
    setStatus($("demo-status"), "住所を入力しました: " + r.address1 + r.address2 + r.address3, false);
    return true;
  } catch (e) {
    setStatus($("demo-status"), e.message, true);
    return false;
  }
}

function start() {
  $("search-form").addEventListener("submit", search);
  $("demo-zip").addEventListener("input", () => demoFill());
  $("demo-fill").addEventListener("click", async () => {
    const raw = $("demo-zip").value.replace(/[^0-9０-９]/g, "");
    if (raw.length !== 7) {
      setStatus($("demo-status"), "郵便番号を7桁で入れてください。", true);
      $("demo-zip").focus();
      return;
    }
    await demoFill();
  });
  $("snippet").querySelector("code").textContent = demoCode;
  $("snippet-copy").addEventListener("click", async () => {
    const ok = await copyText(demoCode);
    setStatus($("demo-status"), ok ? "コードをコピーしました。" : "コピーできませんでした。コードを選んでコピーしてください。", !ok);
  });
  showEdition();
  $("q").focus();
}

document.addEventListener("DOMContentLoaded", start);
