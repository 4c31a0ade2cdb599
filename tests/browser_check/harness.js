// Checks of the base page and the generated pages, run inside the base page. The driver asks
// Harness.next() for one action at a time (real mouse or key input, a pause, a screenshot) and
// finally reads Harness.report(). Loaded before the base page's own script, so its errors count.
(function () {
  "use strict";

  var results = [];
  var scriptErrors = [];
  var submits = [];
  var reloaded = /[?]/.test(location.href);
  try {
    reloaded = reloaded || sessionStorage.getItem("harnessStarted") === "yes";
    sessionStorage.setItem("harnessStarted", "yes");
  } catch (e) {
  }

  window.addEventListener("error", function (event) {
    // Only script errors count: a picture or an inert OBJECT that cannot load is no failure.
    if (event instanceof ErrorEvent)
      scriptErrors.push(event.message + " at " + event.filename + ":" + event.lineno);
  }, true);

  // The control's side of window.external: records every call.
  var calls = [];
  var external = {
    CallEventHandler: function (id, name) { calls.push({ id: id, name: String(name) }); }
  };
  try {
    window.external = external;
  } catch (e) {
  }
  if (window.external !== external)
    Object.defineProperty(window, "external", { value: external, configurable: true });

  // A form that still submits would leave the page; catch it here, after the page's own handlers.
  window.addEventListener("submit", function (event) {
    submits.push({ form: event.target.outerHTML.slice(0, 60), prevented: event.defaultPrevented });
    event.preventDefault();
  }, false);

  function check(name, ok, detail) {
    results.push((ok ? "PASS " : "FAIL ") + name + (ok || detail === undefined ? "" : ": " + detail));
  }

  function byId(id) { return document.getElementById(id); }

  // What the control does: the page text goes into the body; pictures resolve to their files.
  function showPage(name) {
    var html = window.lumivexPages[name];
    html = html.replace(/res:\/CUS\/#(\d+)/g, function (all, id) {
      return window.lumivexPictureFolder + "/" + id + (id === "239" ? ".bmp" : ".gif");
    });
    calls.length = 0;
    document.body.innerHTML = html;
  }

  function centre(element) {
    element.scrollIntoView({ block: "center", inline: "nearest" });
    var box = element.getBoundingClientRect();
    return Math.round(box.left + Math.min(box.width / 2, 20)) + " " + Math.round(box.top + box.height / 2);
  }

  function blankSpot() {
    // A point right of every field, inside the body, where no element reacts.
    return (window.innerWidth - 30) + " " + 5;
  }

  function lastCall() { return calls.length ? calls[calls.length - 1] : null; }

  function hasCall(id, name) {
    for (var i = 0; i < calls.length; i++)
      if (calls[i].id === id && calls[i].name === name)
        return true;
    return false;
  }

  // Submissions the page did not refuse: each of them would have reloaded the page.
  function leaks() {
    return submits.filter(function (s) { return !s.prevented; });
  }

  function describeCalls() {
    return JSON.stringify(calls);
  }

  function tip() { return byId("tipDiv"); }

  function tipShown() {
    var t = tip();
    return t !== null && getComputedStyle(t).visibility === "visible";
  }

  // The status picture the control finds by walking from the value element (see the page contract).
  function statusPicture(valueElement) {
    var parent = valueElement.parentElement;
    if (!parent)
      return null;
    var span = null;
    for (var i = 0; i < parent.children.length && !span; i++)
      if (parent.children[i].tagName === "SPAN")
        span = parent.children[i];
    if (!span || span.className !== "label_span")
      return null;
    for (var j = 0; j < span.children.length; j++) {
      var label = span.children[j];
      if (label.tagName !== "LABEL")
        continue;
      for (var k = 0; k < label.children.length; k++)
        if (label.children[k].tagName === "IMG")
          return label.children[k];
    }
    return null;
  }

  // The fields of the status page with what they are to show.
  var statusWaits = 0;
  function statusFields() {
    return (window.lumivexStatusFields || []).map(function (expected) {
      var element = document.getElementsByName(expected.name)[0] || null;
      return { expected: expected, element: element, picture: element ? statusPicture(element) : null };
    });
  }

  // The computed form of a colour name.
  function colourOf(name) {
    var probe = document.createElement("span");
    probe.style.backgroundColor = name;
    document.body.appendChild(probe);
    var colour = getComputedStyle(probe).backgroundColor;
    document.body.removeChild(probe);
    return colour;
  }

  var steps = [
    function () {
      check("base page: no reload happened", !reloaded, location.href);
      check("base page: Tooltip.init ran", window.Tooltip && Tooltip.ready === true);
      check("base page: tooltip element made", tip() !== null && tip().parentNode !== document.body);
      check("base page: wait text shown", /Data for display is being prepared\./.test(document.body.textContent) &&
            /Please wait/.test(document.body.textContent));
      check("base page: body scrolls", getComputedStyle(document.body).overflow === "auto" ||
            getComputedStyle(document.documentElement).overflow === "auto", getComputedStyle(document.body).overflow);
      check("base page: no script errors at load", scriptErrors.length === 0, scriptErrors.join("; "));
      showPage("device");
      return "wait 300";
    },
    function () {
      check("device page: tooltip element survives the new body", tip() !== null && typeof doTooltip === "function");
      check("device page: form in the top div", document.querySelector("body > div.top > form") !== null);
      var values = document.querySelectorAll("[id^='5000']");
      var missing = [];
      for (var i = 0; i < values.length; i++) {
        var element = values[i];
        if (element.id === "500012")
          continue;  // NO_LABEL: the page shows no label and so no status picture
        var picture = statusPicture(element);
        if (!picture || !/220\.gif$/.test(picture.src))
          missing.push(element.id);
      }
      check("device page: every value element has its status picture beside it", values.length >= 12 && missing.length === 0,
            values.length + " values, without picture: " + missing.join(","));
      check("device page: password carries no value", byId("500007").getAttribute("value") === null && byId("500007").value === "");
      var buttons = document.querySelectorAll("button, input[type=submit], input[type=image]");
      var submitting = [];
      for (var b = 0; b < buttons.length; b++)
        if (buttons[b].type !== "button")
          submitting.push(buttons[b].outerHTML.slice(0, 50));
      check("device page: no button submits", submitting.length === 0, submitting.join("; "));
      check("device page: no script element in the page", document.body.querySelector("script") === null);
      return "move " + centre(byId("500003"));
    },
    function () { return "wait 400"; },
    function () {
      check("tooltip: doTooltip shows the first enumerator's help on hover", tipShown() && tip().textContent === "Current in mA",
            tip() && tip().textContent + " visible=" + tipShown());
      return "move " + blankSpot();
    },
    function () { return "wait 500"; },
    function () {
      check("tooltip: hideTip hides it when the mouse leaves", !tipShown());
      return "move " + centre(byId("500004"));
    },
    function () { return "wait 400"; },
    function () {
      check("tooltip: an odd enumerator value still names its help", tipShown() && tip().textContent === "Help of an odd value",
            tip().textContent);
      return "move " + blankSpot();
    },
    function () { return "wait 500"; },
    function () {
      var box = byId("500003").getBoundingClientRect();
      doTooltip({ pageX: box.left + window.pageXOffset, pageY: box.top + window.pageYOffset }, "TT_500003_2");
      return "wait 300";
    },
    function () {
      check("tooltip: help text is shown as text, not markup",
            tip().textContent === "Second <b>help</b> & 'quoted'" && tip().children.length === 0, tip().innerHTML);
      hideTip();
      return "wait 400";
    },
    function () {
      var button = document.querySelector("button[name='Menu_Process']");
      return "click " + centre(button);
    },
    function () {
      check("sub-menu button: click calls NavigateTo with its id", hasCall(1300, "NavigateTo"), describeCalls());
      calls.length = 0;
      return "click " + centre(byId("60"));
    },
    function () {
      check("method button: click calls MethodCall with its id", hasCall(60, "MethodCall"), describeCalls());
      calls.length = 0;
      return "click " + centre(byId("71"));
    },
    function () {
      check("picture with a method: click calls MethodCall", hasCall(60, "MethodCall"), describeCalls());
      calls.length = 0;
      return "click " + centre(byId("72"));
    },
    function () {
      check("picture with a menu: click calls ShowMenu", hasCall(1300, "ShowMenu"), describeCalls());
      calls.length = 0;
      byId("500003").focus();
      return "key ArrowDown";
    },
    function () {
      check("select: a change calls OnChange with the value object", hasCall(32, "OnChange") && byId("500003").value === "2",
            describeCalls() + " value=" + byId("500003").value);
      calls.length = 0;
      return "click " + centre(byId("500001"));
    },
    function () {
      check("input: focus in calls OnReceivedFocus", hasCall(30, "OnReceivedFocus"), describeCalls());
      calls.length = 0;
      return "key 5";
    },
    function () {
      check("input: a key press calls OnChange", hasCall(30, "OnChange"), describeCalls());
      calls.length = 0;
      return "key Enter";
    },
    function () { return "wait 300"; },
    function () {
      check("input: Enter does not submit the form", leaks().length === 0 && document.activeElement === byId("500001"),
            JSON.stringify(submits));
      return "click " + blankSpot();
    },
    function () {
      check("input: focus out calls OnLostFocus", hasCall(30, "OnLostFocus"), describeCalls());
      calls.length = 0;
      return "click " + centre(byId("500006"));
    },
    function () {
      check("bit check box: click calls OnChange with its key", hasCall(35, "OnChange") && byId("500006").checked, describeCalls());
      check("device page: not a single submit after every click and key", leaks().length === 0, JSON.stringify(submits));
      // Show the status pictures as the control sets them, so the screenshot shows them too.
      var shown = { "500001": 224, "500002": 222, "500003": 223, "500007": 230, "500015": 221 };
      for (var id in shown)
        statusPicture(byId(id)).src = window.lumivexPictureFolder + "/" + shown[id] + ".gif";
      window.scrollTo(0, 0);
      return "screenshot device_page";
    },
    function () {
      showPage("offline");
      return "wait 300";
    },
    function () {
      check("offline table: headings shown", document.querySelectorAll("th").length === 7);
      check("offline table: status picture by id", byId("500001_Status") !== null && /220\.gif$/.test(byId("500001_Status").src));
      return "move " + centre(byId("500003"));
    },
    function () { return "wait 400"; },
    function () {
      check("tooltip after the body was replaced: doTooltip shows the help", tipShown() && tip().textContent === "Current in mA",
            tip() ? tip().textContent : "no tip element");
      return "move " + blankSpot();
    },
    function () { return "wait 500"; },
    function () {
      check("tooltip after the body was replaced: hideTip hides it", !tipShown());
      calls.length = 0;
      byId("500003").focus();
      return "key ArrowDown";
    },
    function () {
      check("offline select: a change calls OnSelectChange", hasCall(32, "OnSelectChange"), describeCalls());
      calls.length = 0;
      return "click " + blankSpot();
    },
    function () {
      check("offline select: leaving it calls OnSelectChange", hasCall(32, "OnSelectChange"), describeCalls());
      return "screenshot offline_table";
    },
    function () {
      // With a single text field, Enter submits a form of its own accord unless the form refuses.
      showPage("single");
      check("single-field page: one text field", document.querySelectorAll("input:not([type])").length === 1);
      return "click " + centre(byId("500000"));
    },
    function () { return "key Enter"; },
    function () { return "wait 300"; },
    function () {
      check("single-field page: Enter does not submit the form", leaks().length === 0, JSON.stringify(submits));
      check("single-field page: Enter calls OnChange", hasCall(120, "OnChange"), describeCalls());
      showPage("groups");
      return "wait 300";
    },
    function () {
      var button = document.querySelector("button[name='Innermost']");
      return "click " + centre(button);
    },
    function () {
      check("group in a group: its button calls NavigateTo", hasCall(2111, "NavigateTo"), describeCalls());
      var unit = byId("500004").parentElement.querySelector("span.unit");
      check("groups page: texts beyond ASCII arrive unchanged", unit !== null && unit.textContent === "\u00B0C",
            unit && escape(unit.textContent));
      check("groups page: display controls are OBJECTs with their ids", document.querySelectorAll("object").length === 12 &&
            byId("2400") !== null && byId("2400").tagName === "OBJECT", document.querySelectorAll("object").length);
      window.scrollTo(0, 100000);
      check("groups page: a long page scrolls", window.pageYOffset > 0 || document.body.scrollTop > 0,
            "height " + document.documentElement.scrollHeight);
      window.scrollTo(0, 0);
      return "screenshot groups_page";
    },
    function () {
      // The page the control made after a user's edits: one value the DTM refused, one it took.
      if (!window.lumivexPages.status)
        return null;
      showPage("status");
      return "wait 200";
    },
    function () {
      if (!window.lumivexPages.status)
        return null;
      var pictures = statusFields().map(function (f) { return f.picture; });
      var loading = pictures.some(function (p) { return p && !p.complete; });
      if (loading && statusWaits++ < 30) {
        at--;  // this step again, a little later
        return "wait 100";
      }
      return null;
    },
    function () {
      if (!window.lumivexPages.status)
        return null;
      var fields = statusFields();
      check("status page: every field and its picture shown", fields.length === window.lumivexStatusFields.length &&
            fields.every(function (f) { return f.element && f.picture; }),
            fields.map(function (f) { return f.expected.name + ":" + !!f.element + "/" + !!f.picture; }).join(","));
      fields.forEach(function (f) {
        var name = "status page: " + f.expected.name + (f.expected.typed === null ? " (untouched)" : " typed " + f.expected.typed);
        if (!f.element || !f.picture)
          return;
        check(name + ": its status picture", new RegExp("/" + f.expected.picture + "\\.gif$").test(f.picture.src), f.picture.src);
        check(name + ": the picture loaded", f.picture.complete && f.picture.naturalWidth > 0 && f.picture.naturalHeight > 0,
              f.picture.naturalWidth + "x" + f.picture.naturalHeight);
        check(name + ": the picture's title", f.picture.title === f.expected.title, JSON.stringify(f.picture.title));
        check(name + ": the field's background", getComputedStyle(f.element).backgroundColor === colourOf(f.expected.background),
              getComputedStyle(f.element).backgroundColor + " for " + f.expected.background);
        if (f.expected.typed !== null)
          check(name + ": the field shows what was typed", f.element.value === f.expected.typed, f.element.value);
      });
      window.scrollTo(0, 0);
      return "screenshot status_page";
    },
    function () {
      check("no script errors on any page", scriptErrors.length === 0, scriptErrors.join("; "));
      check("no form submitted on any page", leaks().length === 0, JSON.stringify(submits));
      return "done";
    }
  ];

  var at = 0;
  window.Harness = {
    next: function () {
      if (reloaded)
        return "done";
      while (at < steps.length) {
        var step = steps[at++];
        try {
          var action = step();
          if (action)
            return action;
        } catch (e) {
          check("step " + at, false, String(e && e.stack || e));
        }
      }
      return "done";
    },
    report: function () {
      var failed = results.filter(function (line) { return line.indexOf("FAIL") === 0; }).length;
      if (at < steps.length && !reloaded)
        failed++;
      return results.join("\n") + "\nRESULT " + (failed === 0 && results.length > 0 ? "PASS" : "FAIL") + "\n";
    }
  };
})();
