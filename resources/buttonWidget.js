// The shop's buy button. The page places this script as
//   <script src="buttonWidget.js" product_code=".." product_price=".."
//           product_regular_price=".." product_name=".."></script><br><div id="download-button"></div>
// once per product. Every product page may hold several, all with the same
// id, so the button goes into the first "download-button" element after this
// script, not into the page's first one. Attribute values are only ever used
// as text (textContent, form values), never as markup.
(function () {
    var script = document.currentScript;
    if (!script) {
        return;
    }
    var payee = "[SHOP_PAYPAL_EMAIL_ADDRESS]";
    var couponCode = "[SHOP_COUPON_CODE]";
    var couponPercentage = parseFloat("[SHOP_COUPON_PERCENTAGE]");

    function attribute(name) {
        var value = script.getAttribute(name);
        return value === null ? "" : value;
    }
    function price(text) {
        var n = parseFloat(text);
        return isFinite(n) && n > 0 ? n : 0;
    }

    // The elements after this script are not parsed yet while it runs.
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", draw);
    } else {
        draw();
    }

    function draw() {
        var target = script.nextElementSibling;
        while (target && target.id !== "download-button") {
            target = target.nextElementSibling;
        }
        if (!target) {
            return;
        }

        var name = attribute("product_name");
        var code = attribute("product_code");
        var regular = price(attribute("product_regular_price"));
        var amount = price(attribute("product_price")) || regular;

        var form = document.createElement("form");
        form.className = "buy-button";
        form.method = "post";
        form.action = "https://www.paypal.com/cgi-bin/webscr";
        form.target = "_blank";
        function hidden(field, value) {
            var input = document.createElement("input");
            input.type = "hidden";
            input.name = field;
            input.value = value;
            form.appendChild(input);
            return input;
        }
        hidden("cmd", "_xclick");
        hidden("business", payee);
        hidden("item_name", name);
        hidden("item_number", code);
        var amountField = hidden("amount", amount.toFixed(2));

        var title = document.createElement("span");
        title.className = "buy-button-name";
        title.textContent = name;
        form.appendChild(title);

        var shown = document.createElement("span");
        shown.className = "buy-button-price";
        shown.textContent = " " + amount.toFixed(2) + " ";
        form.appendChild(shown);

        if (couponCode && couponCode.charAt(0) !== "[" && isFinite(couponPercentage) && couponPercentage > 0) {
            var coupon = document.createElement("input");
            coupon.type = "text";
            coupon.className = "buy-button-coupon";
            coupon.placeholder = "Coupon code";
            coupon.addEventListener("input", function () {
                var reduced = coupon.value === couponCode ? amount * (100 - couponPercentage) / 100 : amount;
                amountField.value = reduced.toFixed(2);
                shown.textContent = " " + reduced.toFixed(2) + " ";
            });
            form.appendChild(coupon);
        }

        var button = document.createElement("button");
        button.type = "submit";
        button.className = "btn btn-primary";
        button.textContent = "Buy Now";
        form.appendChild(button);
        target.appendChild(form);
    }
})();
