"use strict";
// Sorting, filtering and grouping of the catalogue's entries. Every entry is
// in the document from the start and stays where it is; this script only
// orders them (CSS order), hides them and heads their families.
(function () {
  const main = document.getElementById("faces");
  const entries = Array.from(main.querySelectorAll("article.face"));
  const $ = (id) => document.getElementById(id);
  const collator = new Intl.Collator("fr", { numeric: true, sensitivity: "base" });
  const tieKeys = ["family", "weight", "width", "style", "path", "index"];

  // The columns, from the first entry's fields: key and title.
  const columns = [];
  if (entries.length > 0) {
    for (const dd of entries[0].querySelectorAll("dd[data-k]")) {
      if (dd.dataset.k === "error") continue;
      columns.push({ key: dd.dataset.k, title: dd.previousElementSibling.textContent });
    }
  }
  columns.push({ key: "error", title: "Erreur" });

  // Values per column, read once when first needed.
  const valueCache = new Map();
  function values(key) {
    let list = valueCache.get(key);
    if (list) return list;
    const texts = entries.map((e) => {
      const dd = e.querySelector('dd[data-k="' + CSS.escape(key) + '"]');
      return dd ? dd.textContent : "";
    });
    const numeric = texts.every((t) => t === "" || /^-?\d+(\.\d+)?$/.test(t));
    list = texts.map((t) => (t === "" ? null : numeric ? Number(t) : t));
    list.numeric = numeric;
    valueCache.set(key, list);
    return list;
  }
  function compareValues(a, b, numeric) {
    if (a === b) return 0;
    if (a === null) return 1; // empty values last, whatever the order
    if (b === null) return -1;
    return numeric ? a - b : collator.compare(a, b);
  }

  // Families, in the order of their first entry. Each gets a heading with a
  // button that folds it, and the findings of the audit under it.
  const families = new Map();
  const familyOf = entries.map((e) => {
    const name = e.dataset.family || "";
    let family = families.get(name);
    if (!family) {
      family = { name, entries: [], collapsed: false };
      families.set(name, family);
    }
    family.entries.push(e);
    return family;
  });
  let findings = {};
  try {
    findings = JSON.parse($("findings").textContent) || {};
  } catch (err) {
    findings = {};
  }
  let familyNumber = 0;
  for (const family of families.values()) {
    const head = document.createElement("div");
    head.className = "family-head";
    const heading = document.createElement("h2");
    const button = document.createElement("button");
    button.type = "button";
    button.id = "fam" + familyNumber++;
    button.setAttribute("aria-expanded", "true");
    button.textContent = family.name || "(sans nom)";
    const count = document.createElement("span");
    count.className = "count";
    heading.append(button, " ", count);
    head.append(heading);
    const list = findings[family.name];
    if (Array.isArray(list) && list.length > 0) {
      const ul = document.createElement("ul");
      ul.className = "findings";
      for (const f of list) {
        const li = document.createElement("li");
        li.className = String(f.level || "");
        li.textContent = [f.level, f.check, f.text].filter(Boolean).join(" ");
        ul.append(li);
      }
      head.append(ul);
    }
    button.addEventListener("click", () => {
      setCollapsed(family, !family.collapsed);
      render();
    });
    family.head = head;
    family.button = button;
    family.count = count;
  }
  function setCollapsed(family, collapsed) {
    family.collapsed = collapsed;
    family.button.setAttribute("aria-expanded", String(!collapsed));
  }

  // The filters' choices, from what the entries carry.
  function fillChoices(selectId, attribute, split) {
    const counts = new Map();
    for (const e of entries) {
      const v = e.getAttribute(attribute);
      if (!v) continue;
      for (const item of split(v)) counts.set(item, (counts.get(item) || 0) + 1);
    }
    const select = $(selectId);
    select.closest("label").hidden = counts.size === 0;
    for (const item of Array.from(counts.keys()).sort()) {
      const option = document.createElement("option");
      option.value = item;
      option.textContent = item + " (" + counts.get(item) + ")";
      select.append(option);
    }
  }
  const words = (v) => v.split(" ").filter(Boolean);
  fillChoices("lang", "data-langs", words);
  fillChoices("script", "data-scripts", words);
  fillChoices("feature", "data-features", words);
  for (const c of columns) {
    const option = document.createElement("option");
    option.value = c.key;
    option.textContent = c.title;
    $("sort").append(option);
  }

  // What the text filter looks in: every field, accents and case aside.
  let haystacks = null;
  const fold = (t) => t.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
  function haystack(i) {
    if (!haystacks) {
      haystacks = entries.map((e) => fold(Array.from(e.querySelectorAll("dd")).map((d) => d.textContent).join("\n")));
    }
    return haystacks[i];
  }

  const state = { q: "", lang: "", script: "", feature: "", sort: "family", descending: false, grouped: true };
  function readHash() {
    const params = new URLSearchParams(location.hash.slice(1));
    for (const k of ["q", "lang", "script", "feature", "sort"]) {
      if (params.has(k)) state[k] = params.get(k);
    }
    if (params.has("order")) state.descending = params.get("order") === "desc";
    if (params.has("group")) state.grouped = params.get("group") !== "0";
    if (!columns.some((c) => c.key === state.sort)) state.sort = "family";
  }
  function writeHash() {
    const params = new URLSearchParams();
    for (const k of ["q", "lang", "script", "feature"]) if (state[k]) params.set(k, state[k]);
    if (state.sort !== "family") params.set("sort", state.sort);
    if (state.descending) params.set("order", "desc");
    if (!state.grouped) params.set("group", "0");
    const hash = params.toString();
    history.replaceState(null, "", hash ? "#" + hash : location.pathname + location.search);
  }
  function showState() {
    $("q").value = state.q;
    $("lang").value = state.lang;
    $("script").value = state.script;
    $("feature").value = state.feature;
    $("sort").value = state.sort;
    $("group").checked = state.grouped;
    $("order").textContent = state.descending ? "↓" : "↑";
    $("order").setAttribute("aria-label", state.descending ? "Ordre décroissant" : "Ordre croissant");
  }

  function order() {
    const ranks = entries.map((_, i) => i);
    const keys = [state.sort].concat(tieKeys.filter((k) => k !== state.sort));
    const lists = keys.map((k) => values(k));
    ranks.sort((a, b) => {
      for (let k = 0; k < lists.length; ++k) {
        const list = lists[k];
        let c = compareValues(list[a], list[b], list.numeric);
        if (k === 0 && state.descending && list[a] !== null && list[b] !== null) c = -c;
        if (c !== 0) return c;
      }
      return a - b;
    });
    return ranks;
  }

  function matches(i) {
    const e = entries[i];
    const has = (attribute, item) => words(e.getAttribute(attribute) || "").includes(item);
    if (state.lang && !has("data-langs", state.lang)) return false;
    if (state.script && !has("data-scripts", state.script)) return false;
    if (state.feature && !has("data-features", state.feature)) return false;
    if (state.q) {
      const text = haystack(i);
      for (const word of words(fold(state.q))) if (!text.includes(word)) return false;
    }
    return true;
  }

  // Changes an element only where it changes, so that the page restyles
  // only what moved or showed.
  function place(element, position, hidden) {
    const text = String(position);
    if (element.style.order !== text) element.style.order = text;
    if (element.hidden !== hidden) element.hidden = hidden;
  }

  // Orders the entries with CSS (they stay where they are in the document,
  // so that a page of thousands of faces is not built again), hides those
  // filtered out or folded away, and puts the family headings in order.
  function render() {
    const ranks = order();
    let shown = 0;
    const visible = new Map();
    const matched = entries.map((_, i) => matches(i));
    for (const i of ranks) {
      if (matched[i]) {
        ++shown;
        visible.set(familyOf[i], (visible.get(familyOf[i]) || 0) + 1);
      }
    }
    main.classList.toggle("flat", !state.grouped);
    let position = 0;
    const headsInOrder = [];
    if (state.grouped) {
      // A family comes where its first entry comes; its entries follow it.
      const placed = new Set();
      const sequence = [];
      for (const i of ranks) {
        const family = familyOf[i];
        if (placed.has(family)) continue;
        placed.add(family);
        sequence.push(family);
      }
      const byFamily = new Map(sequence.map((f) => [f, []]));
      for (const i of ranks) byFamily.get(familyOf[i]).push(i);
      for (const family of sequence) {
        place(family.head, position++, !visible.get(family));
        headsInOrder.push(family.head);
        for (const i of byFamily.get(family)) place(entries[i], position++, !matched[i] || family.collapsed);
        const n = visible.get(family) || 0;
        family.count.textContent = n === family.entries.length ? String(n) : n + " / " + family.entries.length;
      }
    } else {
      for (const i of ranks) place(entries[i], position++, !matched[i]);
    }
    // The headings, few, are kept in the document in the order shown, for the keyboard.
    for (const head of headsInOrder) main.append(head);
    $("shown").textContent =
      shown === entries.length
        ? entries.length + (entries.length === 1 ? " face" : " faces") + ", " + families.size + (families.size === 1 ? " famille" : " familles")
        : shown + " faces sur " + entries.length;
  }

  function update() {
    writeHash();
    showState();
    render();
  }

  let typing = 0;
  $("q").addEventListener("input", () => {
    clearTimeout(typing);
    typing = setTimeout(() => {
      state.q = $("q").value;
      update();
    }, entries.length > 2000 ? 200 : 50);
  });
  $("q").addEventListener("keydown", (event) => {
    if (event.key === "Escape" && $("q").value) {
      $("q").value = "";
      state.q = "";
      update();
    }
  });
  for (const k of ["lang", "script", "feature", "sort"]) {
    $(k).addEventListener("change", () => {
      state[k] = $(k).value;
      update();
    });
  }
  $("order").addEventListener("click", () => {
    state.descending = !state.descending;
    update();
  });
  $("group").addEventListener("change", () => {
    state.grouped = $("group").checked;
    update();
  });
  $("collapse").addEventListener("click", () => {
    families.forEach((f) => setCollapsed(f, true));
    render();
  });
  $("expand").addEventListener("click", () => {
    families.forEach((f) => setCollapsed(f, false));
    render();
  });
  $("size").addEventListener("input", () => document.documentElement.style.setProperty("--em", $("size").value + "px"));
  $("metrics").addEventListener("change", () => main.classList.toggle("nometrics", !$("metrics").checked));
  $("controls").addEventListener("submit", (event) => event.preventDefault());
  document.addEventListener("keydown", (event) => {
    const t = event.target;
    const editing = t && (t.tagName === "INPUT" || t.tagName === "SELECT" || t.tagName === "TEXTAREA");
    if (event.key === "/" && !editing && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      $("q").focus();
    }
  });
  window.addEventListener("hashchange", () => {
    readHash();
    showState();
    render();
  });
  // Printing shows every family open.
  window.addEventListener("beforeprint", () => {
    families.forEach((f) => setCollapsed(f, false));
    render();
  });

  readHash();
  showState();
  render();
  document.documentElement.dataset.ready = "1";
})();
