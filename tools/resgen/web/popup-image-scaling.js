// Keeps enlarged pop-up images inside the window: their height is capped at
// the window height less a margin, again whenever the window is resized.
$( document ).ready(function() {
var maxHeight = $(window).height() - 60 + "px";
$(".modal img").css("max-height", maxHeight);
});
$(window).on("resize", function() {
var maxHeight = $(window).height() - 60 + "px";
$(".modal img").css("max-height", maxHeight);
});
$(window).trigger('resize');
